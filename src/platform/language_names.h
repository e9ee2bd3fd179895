#pragma once

#include <QLocale>
#include <QString>

namespace vexlo {

// The name of a language tag ("es-419") in the words of `displayLocale`
// ("espagnol (Amérique latine)" in French), from the system's Unicode
// locale data. Empty when the data does not know the language.
QString languageName(const QString &tag, const QLocale &displayLocale = QLocale());

} // namespace vexlo
