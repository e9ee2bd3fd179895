/*
 * Fills a table of librnp function pointers at run time. load() opens the library and looks up
 * each name, and its result is all or nothing: a table is handed out only when every lookup
 * succeeded. get() keeps that one result for the process, so a caller tests the returned pointer
 * for null and can then call through the members without testing each one.
 */
#include "components/rnp_library.h"

#include "storage/debug_logger.h"

#include <QLibrary>

#include <optional>
#include <type_traits>

namespace vexlo {

namespace {

std::optional<RnpLibrary> load()
{
    // Kept loaded for the rest of the process.
    static QLibrary library(QStringLiteral("rnp"), 0);
    const auto fail = [] {
        DebugLogger::shared().log(QStringLiteral("The OpenPGP library could not be loaded: %1")
                                      .arg(library.errorString()),
                                  QStringLiteral("Components"));
        return std::nullopt;
    };
    if (!library.load())
        return fail();
    RnpLibrary rnp;
    bool found = true;
    // The cast takes its type from the member being filled, so the pointer gets the signature
    // declared in the RNP header. found never goes back to true, so one missing name is remembered
    // to the end.
    const auto resolve = [&found](auto &function, const char *name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
        found = found && function != nullptr;
    };
    resolve(rnp.ffiCreate, "rnp_ffi_create");
    resolve(rnp.ffiSetLogFd, "rnp_ffi_set_log_fd");
    resolve(rnp.ffiDestroy, "rnp_ffi_destroy");
    resolve(rnp.inputFromMemory, "rnp_input_from_memory");
    resolve(rnp.inputDestroy, "rnp_input_destroy");
    resolve(rnp.resultToString, "rnp_result_to_string");
    resolve(rnp.loadKeys, "rnp_load_keys");
    resolve(rnp.getPublicKeyCount, "rnp_get_public_key_count");
    resolve(rnp.identifierIteratorCreate, "rnp_identifier_iterator_create");
    resolve(rnp.identifierIteratorNext, "rnp_identifier_iterator_next");
    resolve(rnp.identifierIteratorDestroy, "rnp_identifier_iterator_destroy");
    resolve(rnp.opVerifyDetachedCreate, "rnp_op_verify_detached_create");
    resolve(rnp.opVerifyDestroy, "rnp_op_verify_destroy");
    resolve(rnp.opVerifySetFlags, "rnp_op_verify_set_flags");
    resolve(rnp.opVerifyExecute, "rnp_op_verify_execute");
    resolve(rnp.opVerifyGetSignatureCount, "rnp_op_verify_get_signature_count");
    resolve(rnp.opVerifyGetSignatureAt, "rnp_op_verify_get_signature_at");
    resolve(rnp.opVerifySignatureGetStatus, "rnp_op_verify_signature_get_status");
    if (!found)
        return fail();
    return rnp;
}

} // namespace

const RnpLibrary *RnpLibrary::get()
{
    // The static is initialized once even when several threads arrive together. A failed load is
    // kept too, so it is not tried again until the program restarts.
    static const std::optional<RnpLibrary> loaded = load();
    return loaded ? &*loaded : nullptr;
}

} // namespace vexlo
