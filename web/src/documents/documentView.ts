// A rendition of the document that the page view draws in place of it: the revision seen through
// a layer view, the document with annotations hidden. Its bytes come whole from one command; the
// key tells two renditions apart, so that the same one is opened once.
export interface DocumentView {
  key: string;
  read: () => Promise<ArrayBuffer>;
}
