/*
 * Asks ICU for the display name of a language tag, converting the tag to an ICU locale id first,
 * and answers with an empty string at each failure.
 */
#include "platform/language_names.h"

#include <unicode/uloc.h>

namespace vexlo {

QString languageName(const QString &tag, const QLocale &displayLocale)
{
    if (tag.isEmpty() || tag.size() > 64)
        return {};
    char localeId[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray bcp47 = tag.toLatin1();
    uloc_forLanguageTag(bcp47.constData(), localeId, sizeof localeId, nullptr, &status);
    if (U_FAILURE(status) || localeId[0] == '\0')
        return {};
    const QByteArray display = displayLocale.name().toLatin1();
    UChar name[256] = {};
    // ICU calls return at once when handed a failed status, so it starts afresh here.
    status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayName(localeId, display.constData(), name,
                                               int32_t(std::size(name)), &status);
    // A length of 256 would fill the buffer with no room for the terminator, and counts as failure
    // too.
    if (U_FAILURE(status) || length <= 0 || length >= int32_t(std::size(name)))
        return {};
    const QString result = QString::fromUtf16(reinterpret_cast<const char16_t *>(name), length);
    // Without data for the language ICU gives the code back.
    if (result.compare(QString::fromLatin1(localeId), Qt::CaseInsensitive) == 0
        || result.compare(tag, Qt::CaseInsensitive) == 0)
        return {};
    return result;
}

} // namespace vexlo
