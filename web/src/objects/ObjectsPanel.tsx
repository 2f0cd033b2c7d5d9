// Images and icons for the page: images imported into the run's image library (shown from their
// bytes, exported as PNG files) and icons of the icon catalogue found by name, either placed into
// a box of a page as a candidate first; and an image of the page deleted. The candidate is kept
// as a draft until it is applied or let go.
import { useEffect, useRef, useState } from 'react';
import { Download, ImagePlus, Search } from 'lucide-react';
import { invoke, invokeBytes } from '../bridge/bridge';
import { errorMessage } from '../errors/messages';
import { outcomeOf } from '../panels/callOutcome';
import { useCommandAction } from '../panels/useCommandAction';
import { baseName } from '../shared/baseName';
import { CandidateBar } from '../panels/CandidateBar';
import { chooseFileToOpen, chooseFileToSave } from '../bridge/fileDialogs';
import { iconDraft, imageDeleteDraft, imageDraft } from './objectDrafts';
import {
  IMAGE_FILE_FILTERS,
  PNG_FILE_FILTERS,
  iconOperation,
  imageBox,
  imageOperation,
  readIconDrawing,
  readIconPage,
  readImageAsset,
  type IconDrawing,
  type IconHit,
  type ImageAsset,
} from './pageObjects';
import { usePanelCandidate } from '../panels/usePanelCandidate';
import type { WorkbenchPanelProps } from '../panels/workbenchPanelProps';
import { readNumber, readRecord } from '../bridge/replyReader';
import { readPreviewReply } from '../documents/replies';
import { readPageImages, type PageImage } from '../panels/pageImages';
import { useLatest } from '../panels/useLatest';
import '../panels/panels.css';
import '../panels/objectPanels.css';

const readExport = (reply: unknown) => readNumber(readRecord(reply)?.fileSize) ?? undefined;

// A library image shown from its bytes; the object URL goes with the tile.
function ImageTile(props: { asset: ImageAsset; selected: boolean; onSelect: () => void }) {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    let made: string | null = null;
    let live = true;
    void invokeBytes('editor_image_bytes', { assetId: props.asset.assetId }).then(
      (bytes) => {
        if (!live) return;
        made = URL.createObjectURL(new Blob([bytes]));
        setUrl(made);
      },
      () => undefined, // the tile shows the size alone
    );
    return () => {
      live = false;
      if (made) URL.revokeObjectURL(made);
    };
  }, [props.asset.assetId]);
  return (
    <li>
      <button
        type="button"
        className={'object-panel__tile' + (props.selected ? ' object-panel__tile--selected' : '')}
        data-image-asset={props.asset.assetId}
        onClick={props.onSelect}
      >
        {url ? <img src={url} alt="" /> : <ImagePlus size={40} aria-hidden />}
        <span>
          {props.asset.width} × {props.asset.height}
        </span>
      </button>
    </li>
  );
}

function IconPicture({ drawing }: { drawing: IconDrawing }) {
  return (
    <svg viewBox="0 0 1 1" aria-hidden>
      {drawing.paths.map((path, i) => (
        <path
          key={i}
          d={path.d}
          fill={path.fill ? 'currentColor' : 'none'}
          fillRule={path.evenOdd ? 'evenodd' : 'nonzero'}
          stroke={path.stroke ? 'currentColor' : 'none'}
          strokeWidth={path.strokeWidth}
          strokeLinecap="round"
          strokeLinejoin="round"
        />
      ))}
    </svg>
  );
}

export function ObjectsPanel(props: WorkbenchPanelProps) {
  const { doc, onPlace } = props;
  const action = useCommandAction(props.call);
  const candidate = usePanelCandidate(props, action, 'object');
  const [images, setImages] = useState<ImageAsset[]>([]);
  // The files the library's images were imported from, by asset id: what a draft calls them.
  const [imageNames, setImageNames] = useState<Record<string, string>>({});
  const [chosenImage, setChosenImage] = useState<string | null>(null);
  const [query, setQuery] = useState('');
  const [icons, setIcons] = useState<{ items: IconHit[]; next: number | null } | null>(null);
  const [drawings, setDrawings] = useState<Record<string, IconDrawing>>({});
  const [chosenIcon, setChosenIcon] = useState<string | null>(null);
  const [colour, setColour] = useState('#2f6fed');
  const [message, setMessage] = useState<string | null>(null);
  const searched = useRef(0);
  const caller = useLatest(props.call);
  const [pageImages, setPageImages] = useState<PageImage[]>([]);

  useEffect(() => {
    let live = true;
    setPageImages([]);
    const args = { sessionId: doc.sessionId, page: props.pageIndex };
    void outcomeOf(caller.current('editor_page', readPageImages, args)).then((o) => {
      if (live && o?.ok) setPageImages(o.value);
    });
    return () => {
      live = false;
    };
  }, [caller, doc.sessionId, doc.revisionId, props.pageIndex]);

  // The deletion of an image of the page, previewed before it is applied.
  async function deletePageImage(index: number, image: PageImage) {
    const made = await action.run('editor_delete_preview', readPreviewReply, {
      sessionId: doc.sessionId,
      request: { elementId: image.elementId },
    });
    if (!made) return;
    const label = `删除第 ${props.pageIndex + 1} 页的图片 ${index + 1}`;
    const draft = imageDeleteDraft(props.pageIndex, image.elementId, label, Date.now());
    candidate.showMade(made, label, draft);
  }

  async function importImage() {
    setMessage(null);
    const path = await chooseFileToOpen('导入图片', IMAGE_FILE_FILTERS).catch((e: unknown) => {
      action.setError(e);
      return null;
    });
    if (path === null) return;
    const asset = await action.run('editor_import_image_file', readImageAsset, {
      imagePath: path,
    });
    if (!asset) return;
    setImages((known) => [asset, ...known.filter((a) => a.assetId !== asset.assetId)]);
    setImageNames((known) => ({ ...known, [asset.assetId]: baseName(path) }));
    setChosenImage(asset.assetId);
  }

  async function exportImage(asset: ImageAsset) {
    setMessage(null);
    const path = await chooseFileToSave('导出图片', PNG_FILE_FILTERS, 'image.png').catch(
      (e: unknown) => {
        action.setError(e);
        return null;
      },
    );
    if (path === null) return;
    const size = await action.run('editor_export_image_asset', readExport, {
      assetId: asset.assetId,
      outputPath: path,
    });
    if (size !== undefined) setMessage(`已导出图片（${size} 字节）。`);
  }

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

  function placeImage(asset: ImageAsset) {
    onPlace({
      prompt: '在页面上点击或拖动，放置图片',
      size: imageBox(asset.width, asset.height),
      onPlaced: (at) => {
        onPlace(null);
        const name = imageNames[asset.assetId] ?? `${asset.width} × ${asset.height} 的图片`;
        const label = `在第 ${at.pageIndex + 1} 页放置图片“${name}”`;
        const image = { assetId: asset.assetId, name };
        void candidate.preview(
          [imageOperation(at.pageIndex, at.rect, asset.assetId)],
          label,
          imageDraft(at.pageIndex, at.rect, image, label, Date.now()),
        );
      },
      onCancel: () => onPlace(null),
    });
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

  const busy = action.busy;
  const image = images.find((a) => a.assetId === chosenImage) ?? null;
  const blocked = busy || candidate.pending !== null;
  return (
    <section className="panel objects-panel" aria-label="对象">
      <h3 className="panel__title">图片与图标 · {doc.fileName}</h3>
      {action.error != null && <p className="panel__error">{errorMessage(action.error)}</p>}
      {message && <p className="panel__note">{message}</p>}
      {candidate.pending && (
        <CandidateBar
          pending={candidate.pending}
          busy={busy}
          onCommit={() => void candidate.commit()}
          onDiscard={candidate.discard}
        />
      )}
      <div className="panel__header">
        <h4 className="panel__subtitle">图片库</h4>
        <button
          type="button"
          className="panel__button"
          data-action="image-import"
          disabled={busy}
          onClick={() => void importImage()}
        >
          <ImagePlus size={14} /> 导入图片
        </button>
      </div>
      {images.length === 0 && <p className="panel__muted">导入 PNG 或 JPEG 图片后可放到页面上。</p>}
      <ul className="object-panel__grid" data-image-library="">
        {images.map((asset) => (
          <ImageTile
            key={asset.assetId}
            asset={asset}
            selected={asset.assetId === chosenImage}
            onSelect={() => setChosenImage(asset.assetId)}
          />
        ))}
      </ul>
      {image && (
        <div className="panel__actions">
          <button
            type="button"
            className="panel__button"
            data-action="image-place"
            disabled={blocked}
            onClick={() => placeImage(image)}
          >
            放到页面上
          </button>
          <button
            type="button"
            className="panel__button"
            data-action="image-export"
            disabled={busy}
            onClick={() => void exportImage(image)}
          >
            <Download size={14} /> 导出 PNG
          </button>
        </div>
      )}
      {pageImages.length > 0 && (
        <>
          <h4 className="panel__subtitle">本页图片</h4>
          <ul className="object-panel__list">
            {pageImages.map((pageImage, i) => (
              <li key={pageImage.elementId} className="object-panel__item">
                <span className="object-panel__label">
                  图片 {i + 1}
                  {pageImage.pixelWidth !== null
                    ? `（${pageImage.pixelWidth} × ${pageImage.pixelHeight}）`
                    : ''}
                </span>
                <button
                  type="button"
                  className="panel__button panel__button--danger"
                  data-action="page-image-delete"
                  disabled={blocked}
                  onClick={() => void deletePageImage(i, pageImage)}
                >
                  删除
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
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
    </section>
  );
}
