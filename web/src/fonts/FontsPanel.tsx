// The font library: the fonts text can be written in, each shown in its own letters; importing a
// font file or a font installed on this computer; deleting an imported font (put off while an
// open document still uses it).
import { useEffect, useState } from 'react';
import { FileUp } from 'lucide-react';
import { invoke } from '../bridge/bridge';
import { readNull } from '../bridge/replyReader';
import { fontLabel, readFontAssets, type FontAsset } from '../documents/fontAssets';
import { errorMessage } from '../errors/messages';
import { chooseFileToOpen } from '../bridge/fileDialogs';
import type { WorkbenchPanelProps } from '../panels/workbenchPanelProps';
import {
  FONT_FILE_FILTERS,
  importedFont,
  matchingSystemFonts,
  readFontDeletion,
  readSystemFonts,
  systemFontLabel,
  type SystemFont,
} from './fontLibrary';
import '../panels/panels.css';
import { FontRow } from './FontRow';
import './fonts.css';

const SHOWN_SYSTEM_FONTS = 40;

export function FontsPanel({ fonts, onFontsChanged }: WorkbenchPanelProps) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<unknown>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [systemFonts, setSystemFonts] = useState<SystemFont[] | null>(null);
  const [query, setQuery] = useState('');

  useEffect(() => {
    let live = true;
    invoke('editor_system_fonts', readSystemFonts).then(
      (list) => {
        if (live) setSystemFonts(list);
      },
      (e: unknown) => {
        if (live) setError(e);
      },
    );
    return () => {
      live = false;
    };
  }, []);

  // Runs an import and names the font it added.
  async function runImport(importing: () => Promise<null>, candidate?: SystemFont) {
    setBusy(true);
    setError(null);
    setMessage(null);
    try {
      await importing();
      const after = await invoke('editor_fonts', readFontAssets);
      const added = importedFont(fonts, after, candidate);
      setMessage(added ? `已导入字体：${fontLabel(added)}` : '字体已在字体库中。');
      onFontsChanged();
    } catch (e) {
      setError(e);
    } finally {
      setBusy(false);
    }
  }

  async function importFile() {
    const path = await chooseFileToOpen('导入字体文件', FONT_FILE_FILTERS).catch((e: unknown) => {
      setError(e);
      return null;
    });
    if (path === null) return;
    await runImport(() => invoke('editor_import_font_file', readNull, { fontPath: path }));
  }

  async function remove(font: FontAsset) {
    setBusy(true);
    setError(null);
    setMessage(null);
    try {
      const status = await invoke('editor_delete_font', readFontDeletion, {
        assetId: font.assetId,
      });
      setMessage(
        status === 'deleted'
          ? `已删除字体：${fontLabel(font)}`
          : `${fontLabel(font)} 正被打开的文档使用，将在这些文档关闭后删除。`,
      );
      onFontsChanged();
    } catch (e) {
      setError(e);
    } finally {
      setBusy(false);
    }
  }

  const matches = systemFonts ? matchingSystemFonts(systemFonts, query, SHOWN_SYSTEM_FONTS) : null;
  return (
    <section className="panel fonts-panel" aria-label="字体">
      <div className="panel__header">
        <h3 className="panel__title">字体库</h3>
        <button
          type="button"
          className="panel__button"
          data-action="font-import-file"
          disabled={busy}
          onClick={() => void importFile()}
        >
          <FileUp size={14} /> 导入字体文件
        </button>
      </div>
      {error != null && <p className="panel__error">{errorMessage(error)}</p>}
      {message && (
        <p className="panel__note" data-font-message="">
          {message}
        </p>
      )}
      <ul className="fonts-panel__list" data-font-library="">
        {fonts.map((font) => (
          <FontRow key={font.assetId} font={font} busy={busy} onDelete={() => void remove(font)} />
        ))}
      </ul>
      <h4 className="panel__subtitle">本机字体</h4>
      <input
        className="fonts-panel__search"
        type="search"
        value={query}
        placeholder="按名称查找本机字体"
        onChange={(e) => setQuery(e.target.value)}
      />
      {matches === null && error == null && <p className="panel__muted">正在读取本机字体…</p>}
      {matches?.shown.length === 0 && <p className="panel__muted">没有找到字体。</p>}
      <ul className="fonts-panel__list">
        {matches?.shown.map((font) => (
          <li
            key={font.fontId}
            className="fonts-panel__font"
            data-system-font={font.fontId}
            data-system-font-name={systemFontLabel(font)}
          >
            <span className="fonts-panel__name" title={font.family}>
              {systemFontLabel(font)}
            </span>
            <button
              type="button"
              className="panel__button"
              data-action="font-import-system"
              disabled={busy}
              onClick={() =>
                void runImport(
                  () => invoke('editor_import_system_font', readNull, { fontId: font.fontId }),
                  font,
                )
              }
            >
              导入
            </button>
          </li>
        ))}
      </ul>
      {matches && matches.more > 0 && (
        <p className="panel__muted">还有 {matches.more} 个字体，请输入名称缩小范围。</p>
      )}
    </section>
  );
}
