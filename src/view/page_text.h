// The fixed parts of the page: its markup, style and script, all inline,
// so that the page opens from disk with no network. They are the files
// page.html, page.css, page_errors.js and page.js of this folder, put
// together at build time (cmake/EmbedPage.cmake); the data goes between the
// two parts as one JSON text (see write_page.cc), which the script reads
// from the script element "page-data" and shows through text nodes only.
// The first script, page_errors.js, records every script error in the page
// itself (the element "errors" and the attribute data-errors), so that a
// page read back from a browser shows whether its script failed.
#ifndef VEXMOR_VIEW_PAGE_TEXT_H_
#define VEXMOR_VIEW_PAGE_TEXT_H_

#include <string_view>

namespace vexmor {

// From the doctype to the opening tag of the data's script element.
extern const std::string_view kPageStart;

// From the closing tag of the data's script element to the end.
extern const std::string_view kPageEnd;

}  // namespace vexmor

#endif  // VEXMOR_VIEW_PAGE_TEXT_H_
