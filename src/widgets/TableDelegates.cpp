/*
 * Paints the cells of record tables and turns clicks on the buttons in them into signals. One
 * delegate draws a text as a badge, or with an avatar and a second line, as the roles of the model
 * ask; another draws a name and a row of action buttons; a third passes each call on to the button
 * delegate chosen for the index. Painting, clicks and tooltips work out the place of a button with
 * the same function, so that they agree. Texts too wide for a cell share one rule for splitting in
 * two, then are elided. The row height given when a table is set up decides whether a second line
 * fits.
 */
#include "TableDelegates.h"

#include "Style.h"

#include <QTableView>

#include <QHeaderView>

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace orvalia::widgets {

namespace {

// The two colours of a badge, kept together so that the text stays readable on its background.
struct Tone {
    QColor background;
    QColor text;
};

// An unknown name gets the violet pair instead of failing. The caller tests for an empty name
// beforehand, as that means no badge at all.
Tone toneOf(const QString &name) {
    if (name == QLatin1StringView("green"))
        return {palette::greenSoft, palette::greenDark};
    if (name == QLatin1StringView("amber"))
        return {palette::amberSoft, palette::amberDark};
    if (name == QLatin1StringView("grey"))
        return {palette::slate100, palette::slate500};
    if (name == QLatin1StringView("red"))
        return {palette::redSoft, palette::red};
    return {palette::violetSoft, palette::violetDark};
}

// Selection wins over hovering. A cell in neither state is not filled, so the view's own
// background shows through.
void paintBackground(QPainter *painter, const QStyleOptionViewItem &option) {
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, palette::violetSoft);
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, palette::slate50);
}

// The application style sheet sizes fonts in pixels, so the point size may be unset.
QFont scaled(QFont font, qreal factor) {
    // A font holds either a pixel or a point size, and the unset one reads as -1. At 13 pixels,
    // 0.85 gives 11.05, rounded to 11. The floor of 1 is there because Qt refuses a pixel size of
    // zero.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * factor)));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

constexpr int padding = 10;

// A text too wide for its cell split at the last space that lets the first line fit; the whole
// text when no space does.
QStringList inTwoLines(const QString &text, const QFontMetrics &metrics, int width) {
    // Cut at the last space, or after the last hyphen (a document's number), that leaves a first
    // line within the width.
    qsizetype cut = -1;
    // Starts at 1 so that the first line is never empty. For a hyphen the cut falls after it, and
    // a leading hyphen does not count. "AB-12 CD" can be cut at 3 ("AB-") or at 5 ("AB-12"); the
    // later one wins if it fits.
    for (qsizetype at = 1; at < text.size(); ++at) {
        const qsizetype end = text.at(at) == u' ' ? at : at >= 2 && text.at(at - 1) == u'-' ? at : -1;
        if (end < 0)
            continue;
        // Further cuts only make the first line longer, so the search can stop here.
        if (metrics.horizontalAdvance(text.left(end)) > width)
            break;
        cut = end;
    }
    if (cut < 0)
        return {text};
    // Trimming drops the space at the cut, while a hyphen stays on the first line. The second part
    // may still be too wide, so callers elide it.
    return {text.left(cut).trimmed(), text.mid(cut).trimmed()};
}

// Where the text of a cell goes once its avatar is drawn.
QRect textArea(const QStyleOptionViewItem &option, bool withAvatar) {
    QRect area = option.rect.adjusted(padding, 0, -padding, 0);
    // The 34 pixel circle and 12 pixel gap of RichTextDelegate::paint(); a change there must be
    // made here too, or tooltips misjudge which texts are cut.
    if (withAvatar)
        area.setLeft(area.left() + 34 + 12);
    return area;
}
constexpr int buttonHeight = 26;
constexpr int buttonGap = 6;

} // namespace

void RichTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintBackground(painter, option);

    const QString text = index.data(Qt::DisplayRole).toString();
    const QString second = index.data(SecondLineRole).toString();
    const QString avatar = index.data(AvatarRole).toString();
    const QString tone = index.data(BadgeToneRole).toString();
    QRect area = option.rect.adjusted(padding, 0, -padding, 0);
    QFont font = option.font;

    // A badge takes the whole cell: an avatar or a second line is ignored when a tone is set.
    if (!tone.isEmpty()) {
        font = scaled(font, 0.85);
        font.setBold(true);
        painter->setFont(font);
        const QFontMetrics metrics(font);
        // Twenty pixels of margin against the twelve taken off when eliding: a text of 50 gets a
        // badge of 70 and room for 58, so it is shortened only when the cell caps the width.
        const int width = std::min(area.width(), metrics.horizontalAdvance(text) + 20);
        const QRect badge(area.left(), area.center().y() - 11, width, 22);
        const Tone colours = toneOf(tone);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colours.background);
        painter->drawRoundedRect(badge, 11, 11);
        painter->setPen(colours.text);
        painter->drawText(badge, Qt::AlignCenter,
                          metrics.elidedText(text, Qt::ElideRight, badge.width() - 12));
        // Leaving early still has to undo the save() above, or the next cell would inherit this
        // pen and font.
        painter->restore();
        return;
    }

    if (!avatar.isEmpty()) {
        const QRect circle(area.left(), area.center().y() - 17, 34, 34);
        QLinearGradient gradient(circle.topLeft(), circle.bottomRight());
        gradient.setColorAt(0, palette::violetBright);
        gradient.setColorAt(1, palette::crimson);
        painter->setPen(Qt::NoPen);
        painter->setBrush(gradient);
        painter->drawEllipse(circle);
        QFont letter = scaled(font, 1.15);
        letter.setBold(true);
        painter->setFont(letter);
        painter->setPen(palette::white);
        painter->drawText(circle, Qt::AlignCenter, avatar);
        area.setLeft(circle.right() + 12);
    }

    QFont main = font;
    if (!avatar.isEmpty())
        main.setBold(true);
    // Measured after the weight is set, since bold letters are wider.
    const QFontMetrics mainMetrics(main);
    const QFont small = scaled(font, 0.88);
    const QFontMetrics smallMetrics(small);
    // Points to fonts and metrics local to paint(), so a Line must not outlive the call.
    struct Line {
        QString text;
        const QFont *font;
        const QFontMetrics *metrics;
        QColor ink;
    };
    QList<Line> lines{{text, &main, &mainMetrics, palette::slate900}};
    // A long main line (two dates, a payment mode, a long name) goes on two lines when the row
    // has room for them and the line under it, rather than losing its end.
    const int room = option.rect.height() - 8;
    const int under = second.isEmpty() ? 0 : smallMetrics.height() + 2;
    if (mainMetrics.horizontalAdvance(text) > area.width() && 2 * mainMetrics.height() + 2 + under <= room) {
        const QStringList parts = inTwoLines(text, mainMetrics, area.width());
        if (parts.size() == 2)
            lines = {{parts.at(0), &main, &mainMetrics, palette::slate900},
                     {parts.at(1), &main, &mainMetrics, palette::slate900}};
    }
    if (!second.isEmpty())
        lines.append({second, &small, &smallMetrics, palette::slate500});
    // Starts at -2 to cancel the gap counted after the last line: heights 16 and 14 give 32, which
    // is 16 + 2 + 14.
    int total = -2;
    for (const Line &line : lines)
        total += line.metrics->height() + 2;
    int top = area.center().y() - total / 2;
    for (const Line &line : lines) {
        painter->setFont(*line.font);
        painter->setPen(line.ink);
        painter->drawText(QRect(area.left(), top, area.width(), line.metrics->height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          line.metrics->elidedText(line.text, Qt::ElideRight, area.width()));
        top += line.metrics->height() + 2;
    }
    painter->restore();
}

bool RichTextDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                 const QStyleOptionViewItem &option, const QModelIndex &index) {
    // A text cut short by a narrow column is shown whole under the pointer.
    if (event->type() == QEvent::ToolTip && !index.data(Qt::ToolTipRole).isValid()) {
        const QString text = index.data(Qt::DisplayRole).toString();
        const QString second = index.data(SecondLineRole).toString();
        const QRect area = textArea(option, !index.data(AvatarRole).toString().isEmpty());
        QFont font = option.font;
        font.setBold(!index.data(AvatarRole).toString().isEmpty() ||
                     !index.data(BadgeToneRole).toString().isEmpty());
        const QFontMetrics metrics(font);
        const int twoLines = metrics.height() * 2 + 2 + (second.isEmpty() ? 0 : metrics.height());
        const QStringList parts = inTwoLines(text, metrics, area.width());
        // Repeats paint()'s decision: a wide text counts as cut when the row has no room for two
        // lines, when it cannot be split, or when its second half is still too wide.
        const bool cut = metrics.horizontalAdvance(second) > area.width() ||
                         (metrics.horizontalAdvance(text) > area.width() &&
                          (twoLines > option.rect.height() - 8 || parts.size() < 2 ||
                           metrics.horizontalAdvance(parts.at(1)) > area.width()));
        if (cut) {
            QToolTip::showText(event->globalPos(), second.isEmpty() ? text : text + u'\n' + second, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

RowActionsDelegate::RowActionsDelegate(QList<Action> actions, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_actions(std::move(actions)) {
    m_font = QFont(QApplication::font());
    m_font.setPixelSize(11);
    m_font.setBold(true);
}

// Measures the label in capitals and in the font used to paint it, plus ten pixels a side. The
// index must be a valid one.
int RowActionsDelegate::buttonWidth(int action) const {
    const Action &entry = m_actions.at(action);
    if (entry.hasIcon)
        return buttonHeight + 4;
    return QFontMetrics(m_font).horizontalAdvance(entry.label.toUpper()) + 20;
}

// Buttons are laid out from the right edge. In a cell whose right is 299, two icon buttons 30 wide
// take 260 to 289 and 224 to 253. QRect::right() is the last pixel inside, hence the + 1.
QRect RowActionsDelegate::buttonRect(const QRect &cell, int action) const {
    int right = cell.right() - padding;
    for (int i = static_cast<int>(m_actions.size()) - 1; i > action; --i)
        right -= buttonWidth(i) + buttonGap;
    const int width = buttonWidth(action);
    return QRect(right - width + 1, cell.center().y() - buttonHeight / 2, width, buttonHeight);
}

void RowActionsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintBackground(painter, option);

    const QString text = index.data(Qt::DisplayRole).toString();
    // The first button's left edge limits the text; without actions the text may use the whole
    // cell.
    const int firstButton = m_actions.isEmpty() ? option.rect.right() : buttonRect(option.rect, 0).left();
    if (!text.isEmpty()) {
        QFont font = option.font;
        font.setBold(true);
        painter->setFont(font);
        const QFontMetrics metrics(font);
        const QRect textRect(option.rect.left() + padding, option.rect.top(),
                             firstButton - option.rect.left() - 2 * padding, option.rect.height());
        // Here the grey tone draws no badge and only makes the text paler.
        const bool unknown = index.data(BadgeToneRole).toString() == QLatin1StringView("grey");
        painter->setPen(unknown ? palette::slate400 : palette::slate900);
        // A long name goes on two lines, when the row has room for them, rather than losing
        // its end beside the buttons.
        const QStringList lines = metrics.horizontalAdvance(text) > textRect.width() &&
                                          2 * metrics.height() + 2 <= option.rect.height() - 8
                                      ? inTwoLines(text, metrics, textRect.width())
                                      : QStringList{text};
        const int lineHeight = metrics.height() + 2;
        int top = textRect.center().y() - (static_cast<int>(lines.size()) * lineHeight - 2) / 2;
        for (const QString &line : lines) {
            painter->drawText(QRect(textRect.left(), top, textRect.width(), metrics.height()),
                              Qt::AlignLeft | Qt::AlignVCenter,
                              metrics.elidedText(line, Qt::ElideRight, textRect.width()));
            top += lineHeight;
        }
    }

    painter->setFont(m_font);
    for (int i = 0; i < m_actions.size(); ++i) {
        const Action &action = m_actions.at(i);
        const QRect button = buttonRect(option.rect, i);
        const QColor ink = action.danger ? palette::red : palette::violet;
        painter->setPen(QPen(action.danger ? palette::redLine : palette::violetLine, 1));
        painter->setBrush(action.danger ? palette::redSoft : palette::violetTint);
        // The half pixel inset centres the one pixel outline on the pixels, which keeps it sharp
        // under antialiasing and inside the button.
        painter->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        if (action.hasIcon) {
            const QPixmap pixmap = iconPixmap(action.icon, 15, ink, painter->device()->devicePixelRatioF());
            painter->drawPixmap(button.center().x() - 7, button.center().y() - 7, pixmap);
        } else {
            painter->setPen(ink);
            painter->drawText(button, Qt::AlignCenter, action.label.toUpper());
        }
    }
    painter->restore();
}

// The result of actionsFor() is used unchecked, so it must give a delegate for each index.
// Painting, clicks and tooltips are all forwarded, so the buttons that react are those drawn.
void ChosenRowActionsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const {
    actionsFor(index)->paint(painter, option, index);
}

// The chosen delegate handles the click, so triggered() comes from it and not from this object.
bool ChosenRowActionsDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                           const QStyleOptionViewItem &option, const QModelIndex &index) {
    return actionsFor(index)->editorEvent(event, model, option, index);
}

bool ChosenRowActionsDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                         const QStyleOptionViewItem &option, const QModelIndex &index) {
    return actionsFor(index)->helpEvent(event, view, option, index);
}

bool RowActionsDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                     const QStyleOptionViewItem &option, const QModelIndex &index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            for (int i = 0; i < m_actions.size(); ++i) {
                if (buttonRect(option.rect, i).contains(mouse->position().toPoint())) {
                    // The model may be reset by the action: report once the click is over.
                    const QPersistentModelIndex target(index);
                    // The persistent index follows its row if rows move and turns invalid if the
                    // row goes away, in which case nothing is emitted. With this object as
                    // context, the call is dropped if the delegate is deleted first.
                    QMetaObject::invokeMethod(
                        this,
                        [this, target, i] {
                            if (target.isValid())
                                Q_EMIT triggered(target, i);
                        },
                        Qt::QueuedConnection);
                    return true;
                }
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool RowActionsDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                   const QStyleOptionViewItem &option, const QModelIndex &index) {
    if (event->type() == QEvent::ToolTip) {
        for (int i = 0; i < m_actions.size(); ++i) {
            // An icon button shows no words, so its tooltip is where its label can be read.
            if (buttonRect(option.rect, i).contains(event->pos())) {
                QToolTip::showText(event->globalPos(), m_actions.at(i).label, view);
                return true;
            }
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// Call it once the table has a model with stretchColumn in it: header sections exist only then.
void setUpRecordTable(QTableView *table, int rowHeight, int stretchColumn) {
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->setMouseTracking(true);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The delegates split a text only if two lines and a 2 pixel gap fit in the row less 8: a font
    // 16 high needs at least 42.
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    QHeaderView *header = table->horizontalHeader();
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // Must follow the call for the whole header, which would otherwise set this column back to
    // fixed.
    header->setSectionResizeMode(stretchColumn, QHeaderView::Stretch);
}

} // namespace orvalia::widgets
