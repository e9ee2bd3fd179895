#pragma once

// The download options of both windows, one row each.
//
// To add an option:
//   1. give DownloadOptions (or MoreOptions) its member, with its default;
//   2. turn it into yt-dlp's arguments where the engine builds them;
//   3. add its row to optionFields() in option_fields.cpp: stored key,
//      label, kind, default, how it is stored, where it shows, the member.
// Loading, storing, the check of a stored value (a wrong one reads as the
// default) and the control come from the row: a row of group `more` or
// `connection` of a plain kind (toggle, number, choice, text) gets its
// control in the options panel of both windows. A row beside a window's
// own controls (`choice`, `actions`) is placed by that window, which binds
// its control with OptionControls::bind(control, key). A control of its own
// kind (the browser's cookies) is a view in this folder.
// tests/main_window/tst_main_window_view.cpp lists the window's controls
// in their tab order: a new control takes a line there.

#include "engine/download_options.h"
#include "engine/more_options.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace vexlo {

enum class OptionKind {
    toggle, // a switch: bool
    number, // a whole number between the row's minimum and maximum
    choice, // one of the row's choices, stored by its key
    picks,  // some of the row's choices, stored as their keys joined by commas
    text,   // free text
    time,   // "HH:MM:SS", or empty
};

enum class OptionStore {
    never,   // each launch starts from the default
    atStart, // written with each start
    atOnce,  // written at each change
    // Written when picked in a panel, by a window that keeps it (the bulk
    // window's output folder; typing alone is not stored); else as `never`.
    onPickWhereKept,
    readOnly, // read, never written: set by hand (a service's address)
};

// Where the options panel shows a row.
enum class OptionGroup {
    choice,     // format, quality, folder
    connection, // the folded "Connection Options"
    more,       // the folded "More Options"
    actions,    // beside the window's start button
    hidden,     // no control: a setting of the file only
};

struct OptionField
{
    // The stored name after the window's prefix ("UseProxy" is stored as
    // "mainUseProxy"); a shared row is stored under its key alone.
    QString key;
    // As shown, in English: said in the user's language by the panel.
    const char *label = nullptr;
    OptionKind kind = OptionKind::toggle;
    // In its stored form: bool, int, or text (a choice's key).
    QVariant fallback;
    OptionStore store = OptionStore::never;
    OptionGroup group = OptionGroup::hidden;
    // The member, in its stored form.
    std::function<QVariant(const DownloadOptions &)> get;
    std::function<void(DownloadOptions &, const QVariant &)> set;
    bool shared = false;
    // Written only once it differs from the default or is in the file, so a
    // choice never made adds nothing to the file.
    bool writtenOnceChosen = false;
    // The text goes to the desktop's secret store where one runs.
    bool secret = false;
    QList<OptionValue> choices;
    int minimum = 0;
    int maximum = 0;
    // A stored text this row takes (in its stored form), or none: for a
    // text whose form the kind alone does not say.
    std::function<std::optional<QVariant>(const QString &)> parseText;
    // The control is enabled only while this holds.
    std::function<bool(const DownloadOptions &)> enabledWhen;
    // The control's object name (tests and the tab order find it by it).
    QString controlName;
    // Shown in an empty text field instead of the label (example addresses).
    QString hint;
    // A roomy panel's width of the text field; 0: the line's width.
    int width = 0;
    // A Browse button beside the field asks for the file.
    bool picksFile = false;
    // Shown by a view of its own (the browser's cookies), not as a plain control.
    bool ownView = false;

    // The name in the settings file for a window's prefix.
    QString storedName(const QString &prefix) const { return shared ? key : prefix + key; }
};

// Every option, in the order the panel shows them.
const QList<OptionField> &optionFields();
// The row of `key`, or none.
const OptionField *optionField(const QString &key);

// The stored form of `stored` a row takes, or none when the value is of the
// wrong type or out of its range. `dropped` names what a row of several
// choices left out (unknown keys) while taking the rest.
std::optional<QVariant> readOptionValue(const OptionField &field, const QVariant &stored,
                                        QStringList *dropped = nullptr);

// A fresh launch's options: every row's default.
DownloadOptions defaultDownloadOptions();

} // namespace vexlo
