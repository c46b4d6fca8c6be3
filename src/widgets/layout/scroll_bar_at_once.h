#pragma once

class QAbstractScrollArea;
class QScrollArea;

namespace quorl {

// A scroll area shows or hides a scroll bar of "as needed" only once the
// event loop has turned after the bar's range changed. Content that grows
// past the view (a list's rows landing) is then drawn across the whole
// width first and drawn again, narrower, once the bar arrives: twice the
// painting of a full page in the turns that follow a switch. After this,
// the bar comes or goes as its range changes, so the content is laid out
// at its final width before it is first drawn.
void showScrollBarAtOnce(QAbstractScrollArea &area);

// Lays out the content of a shown scroll area now, its scroll bar decided,
// rather than over the turns of the loop that follow: a page that has just
// put new content in it is then first drawn as it settles.
void layOutNow(QScrollArea &area);

} // namespace quorl
