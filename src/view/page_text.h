// The fixed parts of the page: its markup, style and script, all inline,
// so that the page opens from disk with no network. The data goes between
// the two parts as one JSON text (see write_page.cc), which the script reads
// from the script element "page-data" and shows through text nodes only.
#ifndef VEXMOR_VIEW_PAGE_TEXT_H_
#define VEXMOR_VIEW_PAGE_TEXT_H_

namespace vexmor {

// From the doctype to the opening tag of the data's script element.
extern const char kPageStart[];

// From the closing tag of the data's script element to the end.
extern const char kPageEnd[];

}  // namespace vexmor

#endif  // VEXMOR_VIEW_PAGE_TEXT_H_
