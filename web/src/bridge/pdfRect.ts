// A rectangle on a page in the page model's coordinates, as the page model's boxes and the search
// matches' "bbox" give it: points of the unrotated page, origin at its top left, y growing
// downward, [x0, y0, x1, y1] = top-left and bottom-right corners.
export type PdfRect = [number, number, number, number];
