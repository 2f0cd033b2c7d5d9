// A screen the first page does not need (a dialog, a panel, a pane): its code is a chunk of its
// own, fetched the first time the screen is shown, so that the first script stays small. While
// the chunk loads the screen shows nothing; a chunk that cannot be loaded shows why in the
// screen's place rather than leaving it empty: inline in a panel's or pane's place, floating
// over the window for a dialog (which has no place of its own in the layout).
import { lazy, Suspense, type ComponentType } from 'react';

export type ScreenPlace = 'inline' | 'floating';

interface FailedProps {
  label: string;
  error: unknown;
  place: ScreenPlace;
}

export function ScreenLoadFailed({ label, error, place }: FailedProps) {
  const reason = error instanceof Error ? error.message : String(error);
  return (
    <div className={`screen-load-failed ${place}`} role="alert">
      无法载入“{label}”（{reason}）。请重新启动 Wendle 后再试。
    </div>
  );
}

// The module React.lazy expects: the screen, or in its place the failure with its reason.
export function loadScreen<P extends object>(
  label: string,
  load: () => Promise<ComponentType<P>>,
  place: ScreenPlace,
): Promise<{ default: ComponentType<P> }> {
  return load().then(
    (Screen) => ({ default: Screen }),
    (error: unknown) => ({
      default: function FailedScreen() {
        return <ScreenLoadFailed label={label} error={error} place={place} />;
      },
    }),
  );
}

// `label` names the screen to the user; `load` imports its module and picks the component out.
export function lazyScreen<P extends object>(
  label: string,
  load: () => Promise<ComponentType<P>>,
  place: ScreenPlace = 'inline',
): ComponentType<P> {
  // React's types cannot carry a generic P through lazy() (its props are P with a ref added,
  // which TypeScript cannot match to P unresolved); the screen takes exactly P.
  const Loaded = lazy(() => loadScreen(label, load, place)) as unknown as ComponentType<P>;
  return function LazyScreen(props: P) {
    return (
      <Suspense fallback={null}>
        <Loaded {...props} />
      </Suspense>
    );
  };
}
