// One labelled line of a watermark tool's settings.
import type { ReactNode } from 'react';

export function Row(props: { label: string; children: ReactNode }) {
  return (
    <div className="wm-row">
      <span className="wm-label">{props.label}</span>
      <div className="wm-control">{props.children}</div>
    </div>
  );
}
