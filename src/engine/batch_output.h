#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vexlo {

// Maps the output of one yt-dlp that downloads several links in turn to the
// link each line belongs to. yt-dlp itself prints a marker line when an item
// is about to be downloaded and when its file is in place; each marker
// carries a random word of this run, so no title or page text can forge one.
// A line "ERROR: ..." ends the item yt-dlp works on as failed; an item that
// ends without one (already in the archive, say) ends as done, as a single
// run that exits with status 0 would.
class BatchOutput
{
public:
    struct Handlers
    {
        // The item yt-dlp works on now (it may not have printed anything yet).
        std::function<void(int item)> started;
        // One whole output line of that item.
        std::function<void(int item, const QString &line)> line;
        // The item ended: its output, whether yt-dlp reported an error for
        // it, and its file when yt-dlp said where it put it.
        std::function<void(int item, bool failed, const QString &file)> ended;
    };

    BatchOutput(QStringList links, Handlers handlers, QString word);

    // A fresh random word for a run's markers.
    static QString randomWord();
    // yt-dlp's arguments that make it print this run's markers on its
    // standard output.
    QStringList markerArguments() const;

    // yt-dlp starts: the first item is the one it works on.
    void start();
    // One piece of whole lines, in the order yt-dlp wrote them.
    void feed(const QString &piece);
    // yt-dlp went through every link: the items left end as the rules say.
    void finishAll();

    // The item yt-dlp works on, or -1 before the first / after the last.
    int current() const { return m_current < m_links.size() ? m_current : -1; }
    int count() const { return int(m_links.size()); }

private:
    void handleLine(const QString &line);
    void beginItemOf(const QString &link);
    void endCurrent(bool failed, const QString &file);
    void moveTo(int item);

    QStringList m_links;
    Handlers m_handlers;
    QString m_beginMarker; // "<word> begin "
    QString m_endMarker;   // "<word> end "
    int m_current = -1;
    bool m_currentBegun = false;
};

} // namespace vexlo
