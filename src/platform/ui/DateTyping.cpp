// Whole dates typed into a date field: the typed text shown as it is typed, read as a
// date, and taken or given back.
#include "platform/ui/DateTyping.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringList>

#include "platform/ui/Window.h"

namespace Platform {
namespace UiPrivate {

namespace {

constexpr int kLongestDate = 10;  // "2026/12/16"

bool IsSeparator(QChar c) { return c == u'/' || c == u'-' || c == u'.'; }

}  // namespace

TypedDate ReadTypedDate(const QString& typed) {
    TypedDate out;
    QStringList parts(QString{});
    for (QChar c : typed) {
        if (IsSeparator(c)) parts.append(QString());
        else parts.last() += c;
    }
    int year = 0, month = 0, day = 0;
    if (parts.size() == 1) {
        // Eight digits: year, month and day without separators.
        if (typed.size() != 8) return out;
        year = typed.left(4).toInt();
        month = typed.mid(4, 2).toInt();
        day = typed.mid(6, 2).toInt();
        out.complete = true;
    } else {
        if (parts.size() != 3 || parts[0].size() != 4 || parts[1].isEmpty() || parts[1].size() > 2 ||
            parts[2].isEmpty() || parts[2].size() > 2)
            return out;
        year = parts[0].toInt();
        month = parts[1].toInt();
        day = parts[2].toInt();
        out.complete = parts[2].size() == 2;
    }
    out.date = QDate(year, month, day);
    return out;
}

DateTyping::DateTyping(QDateTimeEdit* edit) : QObject(edit), m_Edit(edit) { edit->installEventFilter(this); }

bool DateTyping::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        Finish();
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = !(key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    const QString text = key->text();
    const QChar c = text.size() == 1 ? text[0] : QChar();
    const bool digit = plain && c >= u'0' && c <= u'9';
    const bool separator = plain && IsSeparator(c);
    if (!m_bTyping) {
        // Only a digit begins a date; every other key works the field as before.
        if (!digit) return false;
        m_bTyping = true;
        m_Typed.clear();
    }
    if (digit || separator) {
        if (m_Typed.size() >= kLongestDate) {
            MessageBeep(0);
            return true;
        }
        m_Typed += c;
        Show();
        if (ReadTypedDate(m_Typed).complete) Finish();
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Backspace:
        m_Typed.chop(1);
        if (m_Typed.isEmpty()) {
            m_bTyping = false;
            Restore();
        } else {
            Show();
        }
        return true;
    case Qt::Key_Escape:
        m_bTyping = false;
        Restore();
        return true;
    default:
        // Enter, Tab, arrows: the date typed is taken, then the key does what it does.
        Finish();
        return false;
    }
}

void DateTyping::Finish() {
    if (!m_bTyping) return;
    m_bTyping = false;
    const QDate date = ReadTypedDate(m_Typed).date;
    if (date.isValid() && date >= m_Edit->minimumDate() && date <= m_Edit->maximumDate()) {
        m_Edit->setDate(date);
        Restore();
    } else {
        Restore();
        MessageBeep(0);
    }
}

void DateTyping::Show() {
    QLineEdit* line = m_Edit->findChild<QLineEdit*>();
    if (!line) return;
    // The field's own editor does not read the text while it is typed: it is no date in
    // the field's format until it is taken.
    const QSignalBlocker quiet(line);
    line->setText(m_Typed);
    line->setCursorPosition(static_cast<int>(m_Typed.size()));
}

void DateTyping::Restore() {
    QLineEdit* line = m_Edit->findChild<QLineEdit*>();
    if (!line) return;
    const QSignalBlocker quiet(line);
    line->setText(m_Edit->locale().toString(m_Edit->dateTime(), m_Edit->displayFormat()));
}

}  // namespace UiPrivate
}  // namespace Platform
