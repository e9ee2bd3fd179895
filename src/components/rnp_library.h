#pragma once

#include <rnp/rnp.h>
#include <rnp/rnp_err.h>

namespace vexlo {

// librnp, loaded the first time a signature or a key is read rather than at
// start: with Botan under it, it is the costliest library the program would
// otherwise load before its first window, and only a release check needs it.
struct RnpLibrary
{
    decltype(&::rnp_ffi_create) ffiCreate = nullptr;
    decltype(&::rnp_ffi_set_log_fd) ffiSetLogFd = nullptr;
    decltype(&::rnp_ffi_destroy) ffiDestroy = nullptr;
    decltype(&::rnp_input_from_memory) inputFromMemory = nullptr;
    decltype(&::rnp_input_destroy) inputDestroy = nullptr;
    decltype(&::rnp_result_to_string) resultToString = nullptr;
    decltype(&::rnp_load_keys) loadKeys = nullptr;
    decltype(&::rnp_get_public_key_count) getPublicKeyCount = nullptr;
    decltype(&::rnp_identifier_iterator_create) identifierIteratorCreate = nullptr;
    decltype(&::rnp_identifier_iterator_next) identifierIteratorNext = nullptr;
    decltype(&::rnp_identifier_iterator_destroy) identifierIteratorDestroy = nullptr;
    decltype(&::rnp_op_verify_detached_create) opVerifyDetachedCreate = nullptr;
    decltype(&::rnp_op_verify_destroy) opVerifyDestroy = nullptr;
    decltype(&::rnp_op_verify_set_flags) opVerifySetFlags = nullptr;
    decltype(&::rnp_op_verify_execute) opVerifyExecute = nullptr;
    decltype(&::rnp_op_verify_get_signature_count) opVerifyGetSignatureCount = nullptr;
    decltype(&::rnp_op_verify_get_signature_at) opVerifyGetSignatureAt = nullptr;
    decltype(&::rnp_op_verify_signature_get_status) opVerifySignatureGetStatus = nullptr;

    // Loads the library once (from any thread); nothing when it or one of
    // its functions cannot be found, said once in the debug log.
    static const RnpLibrary *get();
};

} // namespace vexlo
