// A picture of one page of a merge source, asked for only once it comes near the list's view.
import { useEffect, useRef, useState } from 'react';
import { readText, type ReplyReader } from '../bridge/replyReader';
import type { DocumentCaller } from '../documents/types';

// Only a picture the page itself holds is shown.
const readPicture: ReplyReader<string> = (reply) => {
  const url = readText(reply) ?? '';
  return url.startsWith('data:image/') ? url : undefined;
};

// The margin around the list within which a picture is asked for.
const NEAR = '140px';

export function MergeThumbnail(props: {
  call: DocumentCaller;
  sessionId: string;
  sourceId: string;
  page: number;
  list: HTMLElement | null;
}) {
  const { call, sessionId, sourceId, page, list } = props;
  const box = useRef<HTMLDivElement | null>(null);
  const [near, setNear] = useState(false);
  const [picture, setPicture] = useState<{ key: string; url: string | null } | null>(null);
  const key = `${sessionId}\u0000${sourceId}\u0000${page}`;

  useEffect(() => {
    const element = box.current;
    if (!element) return;
    const observer = new IntersectionObserver(
      (entries) => setNear(entries.some((entry) => entry.isIntersecting)),
      { root: list, rootMargin: NEAR },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [list]);

  useEffect(() => {
    if (!near || picture?.key === key) return;
    let live = true;
    call('editor_merge_thumbnail', readPicture, { sessionId, sourceId, page }).then(
      (url) => {
        if (live && url !== undefined) setPicture({ key, url });
      },
      () => {
        if (live) setPicture({ key, url: null });
      },
    );
    return () => {
      live = false;
    };
  }, [near, key, picture, call, sessionId, sourceId, page]);

  const shown = picture?.key === key ? picture : null;
  return (
    <div
      ref={box}
      className="merge-thumb"
      data-merge-thumb={shown ? (shown.url ? 'shown' : 'missing') : 'waiting'}
    >
      {shown?.url && <img src={shown.url} alt={`第 ${page} 页`} />}
      {shown && !shown.url && <span className="merge-thumb-missing">无预览</span>}
    </div>
  );
}
