/*
 * Turns an error into a sentence for the user, followed by a category and the code for support.
 * from() is the way in: it takes the sentence from sentenceFor() and the category from
 * categoryFor(), and both have a general answer for what they don't list. An error already in the
 * Support domain keeps its text, so converting twice adds no second code.
 */
#include "storage/support_failure.h"

#include "platform/platform_words.h"

#include <QCoreApplication>

#include <cerrno>
#include <initializer_list>

namespace vexlo {

namespace {
struct Texts
{
    // Gives the free functions below a tr() whose texts are looked up under the context
    // "SupportFailure".
    Q_DECLARE_TR_FUNCTIONS(SupportFailure)
};
} // namespace

// The Support domain set here is the mark by which from() recognises a finished message.
SupportFailure::SupportFailure(const QString &message)
    : Error(ErrorDomain::Support, 0, message)
{
}

namespace {

bool in(int code, std::initializer_list<int> codes)
{
    for (int c : codes) {
        if (c == code)
            return true;
    }
    return false;
}

// Domain and code are matched together, since a number has its meaning only within its domain. A
// pair that matches nothing reaches the last sentence.
QString sentenceFor(ErrorDomain domain, int code)
{
    using D = ErrorDomain;
    if (domain == D::UrlLoading && code == -1001)
        return Texts::tr("The server took too long to respond. Please try again.");
    if (domain == D::UrlLoading && code == -1009)
        return Texts::tr("There is no internet connection.");
    // A refused connection reads like an unreachable address to the user:
    // nothing listens there, or a filter turns it away.
    if (domain == D::UrlLoading && in(code, {-1003, -1004, -1006}))
        return Texts::tr("The server address could not be reached. Check your connection or network filter.");
    if (domain == D::UrlLoading && in(code, {-1200, -1202}))
        return platform_words::secureConnectionSentence();
    if (domain == D::Storage && in(code, {513, 257}))
        return platform_words::accessDeniedSentence();
    if (domain == D::Posix && in(code, {EACCES, EPERM}))
        return platform_words::accessDeniedSentence();
    if (domain == D::Storage && code == 640)
        return Texts::tr("There is not enough free disk space.");
    if (domain == D::Posix && code == ENOSPC)
        return Texts::tr("There is not enough free disk space.");
#ifdef EBADARCH
    // macOS's "Bad CPU type in executable". Linux has no such errno: its 86
    // is ESTRPIPE, and a program for another processor fails with ENOEXEC.
    if (domain == D::Posix && code == EBADARCH)
        return platform_words::wrongProcessorSentence();
#endif
    if (domain == D::Posix && code == ENOEXEC)
        return platform_words::notRunnableSentence();
    if (domain == D::UrlLoading && in(code, {-1016, -1014}))
        return Texts::tr("The server returned an incomplete or incompatible component. Please contact support.");
    return Texts::tr("The operation could not finish. Share this code with support.");
}

QString categoryFor(ErrorDomain domain)
{
    switch (domain) {
    case ErrorDomain::UrlLoading: return QStringLiteral("Network");
    case ErrorDomain::Storage: return QStringLiteral("Storage");
    // Posix errors land here.
    default: return QStringLiteral("System");
    }
}

} // namespace

SupportFailure SupportFailure::from(const Error &error)
{
    if (error.domain() == ErrorDomain::Support)
        return SupportFailure(error.description());
    // UrlLoading with -1009 gives "There is no internet connection. [Network -1009]". The category
    // isn't translated, so support reads the same tag in every language.
    return SupportFailure(sentenceFor(error.domain(), error.code()) + QStringLiteral(" [")
                          + categoryFor(error.domain()) + QLatin1Char(' ')
                          + QString::number(error.code()) + QLatin1Char(']'));
}

} // namespace vexlo
