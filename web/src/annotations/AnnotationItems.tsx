// The annotations of the page listed, one chosen (and outlined on the page) to be edited.
import { MessageSquare, Stamp } from 'lucide-react';
import type { SearchHit } from '../documents/types';
import { subtypeLabel } from './annotationEdits';
import type { AnnotationList } from './useAnnotationList';

interface Props {
  list: AnnotationList;
  pageIndex: number;
  onHighlights: (hits: SearchHit[]) => void;
}

export function AnnotationItems({ list, pageIndex, onHighlights }: Props) {
  return (
    <ul className="object-panel__list" data-annotation-list="">
      {list.items?.map((item) => (
        <li
          key={item.annotationId}
          className={
            'object-panel__item' +
            (item.annotationId === list.selected ? ' object-panel__item--selected' : '')
          }
        >
          <button
            type="button"
            className="panel__row-button"
            data-annotation={item.annotationId}
            onClick={() => {
              list.choose(item);
              if (item.rect) onHighlights([{ pageIndex, rects: [item.rect] }]);
            }}
          >
            {item.subtype === 'Stamp' ? <Stamp size={14} /> : <MessageSquare size={14} />}
            <span className="object-panel__label">
              {subtypeLabel(item.subtype)}
              {item.stampText ? `：${item.stampText}` : item.contents ? `：${item.contents}` : ''}
            </span>
          </button>
        </li>
      ))}
    </ul>
  );
}
