// Typing a whole date into a date field, private to the UI layer. The field's own editor
// changes one section at a time and refuses digits typed over a full year, so a date
// typed as a trader types it did not take. Here a digit typed into the field starts a
// new date in place of the shown one: eight digits ("20261216"), or year, month and day
// separated by "/", "-" or "." ("2026/1/5"). The date is taken as soon as it is
// complete (the eighth digit, or a two-digit day after two separators), or when the
// typing ends (Enter, Tab, an arrow key, the field losing the keyboard, the date being
// read); a text that is no date then gives the shown date back with a beep. Backspace
// takes back a character, Esc gives up the typing.
#pragma once

#include <QDate>
#include <QObject>
#include <QString>

class QDateTimeEdit;

namespace Platform {
namespace UiPrivate {

// What a typed text makes of a date: complete is set when the text cannot go on.
struct TypedDate {
    QDate date;  // invalid while the text is no whole date
    bool complete = false;
};
TypedDate ReadTypedDate(const QString& typed);

class DateTyping : public QObject {
public:
    explicit DateTyping(QDateTimeEdit* edit);
    // Ends a typing in progress: the typed date taken, or the shown one given back.
    void Finish();
    // Ends a typing in progress without taking it (the field's date is being set).
    void Drop() { m_bTyping = false; }
    bool Typing() const { return m_bTyping; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show();
    void Restore();

    QDateTimeEdit* m_Edit;
    QString m_Typed;
    bool m_bTyping = false;
};

}  // namespace UiPrivate
}  // namespace Platform
