# A PO-token provider for the tests: yt-dlp loads it and lists it; it never
# hands out a token.
from yt_dlp.extractor.youtube.pot.provider import (
    PoTokenProvider,
    PoTokenProviderRejectedRequest,
    register_provider,
)


@register_provider
class LoopbackPTP(PoTokenProvider):
    PROVIDER_NAME = 'loopback'
    PROVIDER_VERSION = '1.0.0'
    BUG_REPORT_LOCATION = 'nowhere'
    _SUPPORTED_CONTEXTS = None
    _SUPPORTED_CLIENTS = None

    def is_available(self):
        return True

    def _real_request_pot(self, request):
        raise PoTokenProviderRejectedRequest('a test provider gives no tokens')
