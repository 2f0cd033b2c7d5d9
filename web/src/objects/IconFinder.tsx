// Icons of the icon catalogue found by name (page by page, each drawn as it arrives), one chosen
// to be placed, in a colour, into a box of a page.
import { Search } from 'lucide-react';
import { useRef, useState } from 'react';
import { invoke } from '../bridge/bridge';
import { outcomeOf } from '../panels/callOutcome';
import { IconPicture } from './IconPicture';
import { iconDraft } from './objectDrafts';
import type { ObjectsPartProps } from './objectsPanelProps';
import {
  iconOperation,
  readIconDrawing,
  readIconPage,
  type IconDrawing,
  type IconHit,
} from './pageObjects';

export function IconFinder({ panel, action, candidate, blocked }: ObjectsPartProps) {
  const { onPlace } = panel;
  const [query, setQuery] = useState('');
  const [icons, setIcons] = useState<{ items: IconHit[]; next: number | null } | null>(null);
  const [drawings, setDrawings] = useState<Record<string, IconDrawing>>({});
  const [chosenIcon, setChosenIcon] = useState<string | null>(null);
  const [colour, setColour] = useState('#2f6fed');
  const searched = useRef(0);

  async function search(offset: number) {
    const number = ++searched.current;
    const request: Record<string, unknown> = { query: query.trim(), offset };
    const found = await outcomeOf(invoke('editor_icons', readIconPage, { request }));
    if (number !== searched.current || found === null) return;
    if (!found.ok) {
      action.setError(found.error);
      return;
    }
    setIcons((shown) => ({
      items: offset > 0 && shown ? [...shown.items, ...found.value.items] : found.value.items,
      next: found.value.nextOffset,
    }));
    for (const hit of found.value.items) {
      void outcomeOf(invoke('editor_icons', readIconDrawing, { request: { name: hit.name } })).then(
        (drawn) => {
          if (drawn?.ok) setDrawings((known) => ({ ...known, [hit.name]: drawn.value }));
        },
      );
    }
  }

  function placeIcon(name: string) {
    onPlace({
      prompt: `在页面上点击或拖动，放置图标 ${name}`,
      size: [48, 48],
      onPlaced: (at) => {
        onPlace(null);
        const label = `在第 ${at.pageIndex + 1} 页放置图标 ${name}`;
        void candidate.preview(
          [iconOperation(at.pageIndex, at.rect, name, colour)],
          label,
          iconDraft(at.pageIndex, at.rect, name, colour, label, Date.now()),
        );
      },
      onCancel: () => onPlace(null),
    });
  }

  return (
    <>
      <h4 className="panel__subtitle">图标</h4>
      <form
        className="search-panel__form"
        onSubmit={(e) => {
          e.preventDefault();
          void search(0);
        }}
      >
        <input
          className="search-panel__input"
          type="search"
          data-icon-query=""
          value={query}
          maxLength={100}
          placeholder="按名称查找图标，如 star"
          onChange={(e) => setQuery(e.target.value)}
        />
        <button type="submit" className="panel__icon-button" title="查找图标">
          <Search size={16} />
        </button>
      </form>
      {icons?.items.length === 0 && <p className="panel__muted">没有找到图标。</p>}
      <ul className="object-panel__grid" data-icon-results="">
        {icons?.items.map((hit) => {
          const drawing = drawings[hit.name];
          return (
            <li key={hit.name}>
              <button
                type="button"
                className={
                  'object-panel__tile' +
                  (hit.name === chosenIcon ? ' object-panel__tile--selected' : '')
                }
                data-icon={hit.name}
                title={`${hit.name} · ${hit.collectionName} · ${hit.license}`}
                style={{ color: colour }}
                onClick={() => setChosenIcon(hit.name)}
              >
                {drawing ? <IconPicture drawing={drawing} /> : <Search size={40} aria-hidden />}
                <span>{hit.name.split(':').pop()}</span>
              </button>
            </li>
          );
        })}
      </ul>
      {icons?.next != null && (
        <button
          type="button"
          className="panel__button"
          onClick={() => void search(icons.next ?? 0)}
        >
          更多图标
        </button>
      )}
      {chosenIcon && (
        <div className="panel__actions">
          <label className="panel__field objects-panel__colour">
            颜色
            <input type="color" value={colour} onChange={(e) => setColour(e.target.value)} />
          </label>
          <button
            type="button"
            className="panel__button"
            data-action="icon-place"
            disabled={blocked}
            onClick={() => placeIcon(chosenIcon)}
          >
            放到页面上
          </button>
        </div>
      )}
    </>
  );
}
