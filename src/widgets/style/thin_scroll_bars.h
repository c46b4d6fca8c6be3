#pragma once

#include <QProxyStyle>

namespace quorl {

// The application's style: the desktop's Fusion style with its overlay
// scroll bars, a thin slider over the content and no arrow buttons.
class ThinScrollBarStyle final : public QProxyStyle {
public:
    ThinScrollBarStyle();

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};

} // namespace quorl
