// Find and replace, the side panel the workspace shows for Ctrl+H.
export { ReplacePanel, type ReplacePanelProps } from './ReplacePanel';
export type { UpdateOperation } from './replacePlan';
