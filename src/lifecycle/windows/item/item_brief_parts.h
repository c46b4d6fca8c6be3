#pragma once

class QWidget;

namespace quorl {

class BrowserCatalog;
class ItemBrief;
class ShowOpener;
struct ItemDetail;

// The contents of an item brief's Findings, Questions (the answered rows
// under the question cards), Prototype and Outcome sections, built again
// from the detail and the brief's state each time they change. Their
// controls act through the brief, so one action runs at a time.
struct ItemBriefParts {
    struct Shows {
        ShowOpener &opener;
        BrowserCatalog &browsers;
    };

    static QWidget *findings(const ItemDetail &detail);
    static QWidget *answered(ItemBrief &brief, const ItemDetail &detail);
    // Without `shows` a place is told as plain text and never opened.
    static QWidget *prototypes(ItemBrief &brief, const ItemDetail &detail, const Shows *shows);
    static QWidget *outcome(ItemBrief &brief, const ItemDetail &detail);
};

} // namespace quorl
