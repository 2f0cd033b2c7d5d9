// The models the agent may use for this account, read again on signing in, and the one the next
// question goes to.
import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke } from '../bridge/bridge';
import { readAgentModels, type AgentModel } from './agentReplies';

// The model kept across a new list: the one chosen if the list still has it, else the first.
export function keptModel(models: readonly AgentModel[], chosen: number | null): number | null {
  if (chosen !== null && models.some((m) => m.id === chosen)) return chosen;
  return models[0]?.id ?? null;
}

export function useAgentModels(signedIn: boolean) {
  const [models, setModels] = useState<AgentModel[]>([]);
  const [chosen, setChosen] = useState<number | null>(null);
  const [error, setError] = useState<unknown>(null);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);
  // Answers the model the next question goes to, or null when there is none to use.
  const chosenNow = useRef<number | null>(null);
  const load = useCallback(async (): Promise<number | null> => {
    try {
      const list = await invoke('editor_agent_models', readAgentModels);
      const kept = keptModel(list, chosenNow.current);
      chosenNow.current = kept;
      if (live.current) {
        setModels(list);
        setError(null);
        setChosen(kept);
      }
      return kept;
    } catch (e) {
      if (live.current) setError(e);
      return null;
    }
  }, []);
  const choose = useCallback((id: number) => {
    chosenNow.current = id;
    setChosen(id);
  }, []);
  // Signing in changes the models the account may use; signed out there are none to ask for
  // (the question's sign-in asks for them afterwards).
  useEffect(() => {
    if (signedIn) void load();
  }, [load, signedIn]);
  return { models, chosen, choose, error, load };
}
