#pragma once

#include <QLocale>

namespace quorl {

// The locale the interface writes its dates, times of day and month names
// in, beside its English words: the person's own where it writes English
// (its order, its 12- or 24-hour clock), else British English, so that no
// date reads in another language than the sentence around it. Every date
// the interface shows in the person's style goes through it; the texts
// with a fixed British pattern use British English itself.
QLocale interfaceLocale();

} // namespace quorl
