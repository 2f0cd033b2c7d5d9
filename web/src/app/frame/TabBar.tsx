// The open documents, one tab each, its tooltip the file's path; two files of one name carry the
// folder that tells them apart, and a dot marks unsaved edits.
import { LoaderCircle, X } from 'lucide-react';
import type { Tab } from '../tabs/tabs';
import { tabFolders } from './tabFolders';

interface TabBarProps {
  tabs: Tab[];
  activeKey: string | null;
  onSelect: (key: string) => void;
  onClose: (tab: Tab) => void;
}

export function TabBar({ tabs, activeKey, onSelect, onClose }: TabBarProps) {
  if (tabs.length === 0) return null;
  const files = tabs.map((tab) => ({
    key: tab.key,
    name: tab.doc?.fileName ?? tab.title,
    path: tab.doc ? tab.doc.path : tab.queuedPath,
  }));
  const folders = tabFolders(files);
  return (
    <div className="tabbar" role="tablist">
      {tabs.map((tab, i) => {
        const { name, path } = files[i] ?? { name: tab.title, path: null };
        const folder = folders.get(tab.key);
        const busy = tab.status === 'opening' || tab.status === 'reopening';
        return (
          <div
            key={tab.key}
            role="tab"
            aria-selected={tab.key === activeKey}
            className={tab.key === activeKey ? 'tabbar-tab active' : 'tabbar-tab'}
            data-tab-key={tab.key}
            title={path ?? name}
            onClick={() => onSelect(tab.key)}
          >
            {busy && <LoaderCircle className="spin" size={12} aria-hidden />}
            <span className="tabbar-name">{name}</span>
            {folder !== undefined && <span className="tabbar-folder">{folder}</span>}
            {tab.doc?.dirty && <span className="tabbar-dirty" aria-label="有未保存的修改" />}
            <button
              type="button"
              className="tabbar-close"
              aria-label="关闭"
              data-action="close-tab"
              onClick={(event) => {
                event.stopPropagation();
                onClose(tab);
              }}
            >
              <X size={12} aria-hidden />
            </button>
          </div>
        );
      })}
    </div>
  );
}
