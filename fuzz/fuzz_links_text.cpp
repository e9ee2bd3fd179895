// Pasted links and links files: decoding, splitting, acceptance, duplicates.
#include "bulk/bulk_url_intake.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vexlo;
    const bulk_intake::LinksFile file = bulk_intake::decodeLinksText(fuzz::bytes(data, size).toByteArray());
    const QString text = file.error.isEmpty() ? file.text : QString::fromUtf8(fuzz::bytes(data, size));
    const UrlIntakeRules rules;
    bulk_intake::LinkSet seen;
    for (const QString &piece : rules.acceptedPieces(text)) {
        if (piece != piece.trimmed() || !rules.accepts(piece))
            __builtin_trap();
        // A link is its own duplicate, in either normal form.
        if (seen.insert(piece) && seen.insert(piece.normalized(QString::NormalizationForm_D)))
            __builtin_trap();
    }
    return 0;
}
