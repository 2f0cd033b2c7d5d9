// The page tools over the thumbnails: rotate, delete, insert a blank page, extract, split, merge.
import { Combine, FileOutput, FilePlus2, RotateCw, Scissors, Trash2 } from 'lucide-react';
import type { OpenDocument } from '../documents/types';
import { deleteRequest, insertBlankRequest, rotateRequest } from './pageEdits';
import { PageTool } from './PageTool';
import type { PageEdits } from './usePageEdits';

const ICON = { size: 15, strokeWidth: 1.75 };

interface Props {
  flow: PageEdits;
  doc: OpenDocument;
  currentPage: number;
}

export function PageTools({ flow, doc, currentPage }: Props) {
  const { editing, acted, chosen, steps } = flow;
  return (
    <div className="pagepanel-tools" role="toolbar" aria-label="页面工具">
      <PageTool
        action="page-rotate"
        label="向右旋转所选页面"
        disabled={editing}
        onClick={() => void steps.edit(rotateRequest(acted))}
      >
        <RotateCw {...ICON} />
      </PageTool>
      <PageTool
        action="page-delete"
        label="删除所选页面"
        disabled={editing || acted.length >= doc.pageCount}
        onClick={() => void steps.edit(deleteRequest(acted, doc.pageCount))}
      >
        <Trash2 {...ICON} />
      </PageTool>
      <PageTool
        action="page-insert-blank"
        label="在所选页面后插入空白页"
        disabled={editing}
        onClick={() => void steps.edit(insertBlankRequest(chosen.pages, currentPage))}
      >
        <FilePlus2 {...ICON} />
      </PageTool>
      <PageTool
        action="page-extract"
        label="将所选页面提取为新文件"
        disabled={editing}
        onClick={() => void steps.extract()}
      >
        <FileOutput {...ICON} />
      </PageTool>
      <PageTool
        action="page-split"
        label="拆分文档"
        disabled={editing || doc.pageCount < 2}
        onClick={() => void steps.openSigned('split')}
      >
        <Scissors {...ICON} />
      </PageTool>
      <PageTool
        action="merge-open"
        label="合并文档"
        disabled={editing}
        onClick={() => void steps.openSigned('merge')}
      >
        <Combine {...ICON} />
      </PageTool>
    </div>
  );
}
