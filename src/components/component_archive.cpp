/*
 * Pulls one named file out of a zip held in memory, using libarchive: it steps through the entries
 * until the name matches, then reads that entry block by block. Every failure leaves as one of two
 * errors, and the reader is freed on each way out.
 */
#include "components/component_archive.h"

#include "platform/network_errors.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace vexlo::component_archive {

namespace {

using Reader = std::unique_ptr<struct archive, int (*)(struct archive *)>;

Error unreadable()
{
    return Error::urlLoading(UrlError::cannotDecodeContentData);
}

Error tooLarge()
{
    return Error::urlLoading(UrlError::dataLengthExceedsMaximum);
}

} // namespace

QByteArray extractMember(const QByteArray &archiveBytes, const QString &member, qint64 maxBytes)
{
    Reader reader(archive_read_new(), archive_read_free);
    if (!reader)
        throw unreadable();
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_memory(reader.get(), archiveBytes.constData(), size_t(archiveBytes.size()))
        != ARCHIVE_OK)
        throw unreadable();

    const QByteArray wanted = member.toUtf8();
    struct archive_entry *entry = nullptr;
    for (;;) {
        const int header = archive_read_next_header(reader.get(), &entry);
        if (header == ARCHIVE_EOF)
            throw unreadable();
        // A warning still leaves a usable entry, so only worse results end the search.
        if (header != ARCHIVE_OK && header != ARCHIVE_WARN)
            throw unreadable();
        const char *name = archive_entry_pathname(entry);
        // The whole path has to match byte for byte: "bin/deno" is not found by asking for "deno".
        if (name && wanted == name)
            break;
        archive_read_data_skip(reader.get());
    }
    if (archive_entry_filetype(entry) != AE_IFREG)
        throw unreadable();
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > maxBytes)
        throw tooLarge();

    // The declared size may lie, so the cap holds while reading too.
    QByteArray bytes;
    char block[64 * 1024];
    for (;;) {
        const la_ssize_t read = archive_read_data(reader.get(), block, sizeof block);
        if (read == 0)
            break;
        if (read < 0)
            throw unreadable();
        // Checked before appending, so the result never grows past the cap. With a cap of 100000,
        // a first block of 65536 is kept and a further 40000 is refused, as 105536 is too many.
        if (bytes.size() + read > maxBytes)
            throw tooLarge();
        bytes.append(block, qsizetype(read));
    }
    return bytes;
}

} // namespace vexlo::component_archive
