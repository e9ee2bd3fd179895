#pragma once

#include <QString>

namespace vexlo::test {

// Reads what the debug log gained since the capture was made.
class LogCapture
{
public:
    LogCapture();
    // Waits until every queued line is written, then gives the new text.
    QString text() const;
    bool contains(const QString &line) const { return text().contains(line); }

private:
    qint64 m_start = 0;
};

} // namespace vexlo::test
