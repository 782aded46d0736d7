#pragma once

#include <algorithm>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QWidget>

namespace tally::test {

// Every shown text-bearing widget of the window that is smaller than its
// text needs (each label's text width against its width): labels, buttons,
// check and radio boxes, and group box titles.
inline QStringList cutTexts(const QWidget& window) {
    QStringList cut;
    const auto check = [&](const QWidget* widget, const QString& text, QSize needed) {
        if (widget->isVisible() && !text.isEmpty() &&
            (widget->width() < needed.width() || widget->height() < needed.height()))
            cut << QStringLiteral("%1 (%2 of %3 wide)")
                       .arg(text)
                       .arg(widget->width())
                       .arg(needed.width());
    };
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->pixmap().isNull())
            continue;
        // A wrapped label needs its longest word across and its lines down.
        QSize needed = label->sizeHint();
        if (label->wordWrap()) {
            int widestWord = 0;
            for (const QString& word :
                 label->text().split(QRegularExpression(QStringLiteral("\\s+"))))
                widestWord = std::max(widestWord, label->fontMetrics().horizontalAdvance(word));
            needed = {widestWord, label->heightForWidth(label->width())};
        }
        check(label, label->text(), needed);
    }
    // A push button's size hint has a style minimum even for "...": its text
    // and margins are what must fit.
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        QSize needed = button->sizeHint();
        if (qobject_cast<const QPushButton*>(button) != nullptr) {
            const QString plain = QString(button->text()).remove(u'&');
            needed.setWidth(button->fontMetrics().horizontalAdvance(plain) +
                            button->style()->pixelMetric(QStyle::PM_ButtonMargin) +
                            2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
        }
        check(button, button->text(), needed);
    }
    for (const QGroupBox* group : window.findChildren<QGroupBox*>())
        check(group, group->title(), group->minimumSizeHint());
    return cut;
}

} // namespace tally::test
