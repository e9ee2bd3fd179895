#pragma once

#include "platform/error.h"

namespace vexlo {

// An error that carries a finished user sentence with a bracketed support
// code, such as "There is no internet connection. [Network -1009]".
class SupportFailure : public Error
{
public:
    explicit SupportFailure(const QString &message);

    const QString &message() const { return description(); }

    // The sentence and code for any error; a SupportFailure comes back as is.
    static SupportFailure from(const Error &error);
};

} // namespace vexlo
