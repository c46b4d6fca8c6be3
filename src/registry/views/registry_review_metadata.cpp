#include "registry/views/registry_review_metadata.h"

#include "governance/governance_category.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/text/long_text_label.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorl {

RegistryReviewMetadata::RegistryReviewMetadata(std::string name, std::string summary, std::string match,
                                               std::vector<std::string> categories, QWidget *parent)
    : QWidget(parent), m_toggle(new QToolButton), m_details(new QWidget),
      m_name(new LongTextLabel(QuorlTheme::muted, QuorlTheme::font(14, QFont::DemiBold))),
      m_summary(new LongTextLabel(QuorlTheme::muted, QuorlTheme::font(13))),
      m_match(new LongTextLabel(QuorlTheme::muted, QuorlTheme::font(13))),
      m_categories(new LongTextLabel(QuorlTheme::muted, QuorlTheme::font(13)))
{
    setObjectName(QStringLiteral("patternDetails"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(6);
    m_toggle->setText(QStringLiteral("Pattern details"));
    m_toggle->setFont(QuorlTheme::font(13));
    m_toggle->setCheckable(true);
    m_toggle->setAutoRaise(true);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto chevron = [this](bool open) {
        QImage image = drawSymbol(open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 10,
                                  QuorlTheme::muted.in(palette()), devicePixelRatioF());
        m_toggle->setIcon(QIcon(QPixmap::fromImage(image)));
    };
    chevron(false);
    column->addWidget(m_toggle);

    auto *lines = new QVBoxLayout(m_details);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    // Every line may be the registry's text, of any length.
    for (QLabel *line : {m_name, m_summary, m_match, m_categories}) {
        line->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        lines->addWidget(line);
    }
    m_details->setVisible(false);
    column->addWidget(m_details);
    connect(m_toggle, &QToolButton::toggled, this, [this, chevron](bool open) {
        chevron(open);
        m_details->setVisible(open);
    });
    set(std::move(name), std::move(summary), std::move(match), std::move(categories));
}

void RegistryReviewMetadata::set(std::string name, std::string summary, std::string match,
                                 std::vector<std::string> categories)
{
    m_name->setWrappedText(QString::fromStdString(name));
    m_summary->setWrappedText(QString::fromStdString(summary));
    m_summary->setHidden(summary.empty());
    m_match->setWrappedText(QStringLiteral("Applies to: ") + QString::fromStdString(match));
    m_match->setHidden(match.empty());
    // Every id in stored order, repeats and unknown ids included.
    QStringList labels;
    for (const std::string &id : categories)
        labels << QString::fromStdString(GovernanceCategory::label(id));
    m_categories->setWrappedText(labels.join(QStringLiteral(" · ")));
    m_categories->setHidden(categories.empty());
}

QStringList RegistryReviewMetadata::lines() const
{
    QStringList shown;
    for (QLabel *line : {m_name, m_summary, m_match, m_categories})
        if (!line->isHidden())
            shown << line->text();
    return shown;
}

} // namespace quorl
