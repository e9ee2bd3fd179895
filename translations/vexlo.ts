<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en">
<context>
    <name>AppMenu</name>
    <message>
        <source>Menu bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offer links from the clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run each queue entry in its own yt-dlp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Main Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Bulk Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media &amp;Cutter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;omponents...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About Vexlo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;History</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BrowserProfiles</name>
    <message>
        <source>The %1 profile &quot;%2&quot; cannot be read (%3), so it is not offered.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1 profile &quot;%2&quot; has a folder name the download component cannot take (%3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The cookies of the %1 profile &quot;%2&quot; are damaged (%3 is no cookie database), so it is not offered.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1 profile list cannot be read (%2): %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1 profile list (%2) is damaged, so its profiles are not offered.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1 profile list (%2) is damaged or cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The cookies of the %1 profile cannot be read (%2: %3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The cookies of the %1 profile are damaged (%2 is no cookie database).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1 profile folder %2 is gone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1 profile folder %2 cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1 profile folder %2 has a name the download component cannot take.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1 profile in %2 holds no cookies yet.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Saves online video and audio, runs a queue of links and cuts local media files.
With one link, Vexlo puts it into the main window&apos;s link field; with several,
or with --queue, into the Bulk Download queue. When Vexlo already runs, the
links go to that window. Nothing is downloaded until you press Download or
Start. A link may also be written as vexlo:&lt;link&gt;, the form a browser
bookmarklet opens. Only http and https links are taken.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows this help and ends.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows the version and ends.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adds the links to the Bulk Download queue.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Links to open, http, https or vexlo:.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[links...]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Try &quot;vexlo --help&quot;.
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ComponentInstaller</name>
    <message>
        <source>the %1 from %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Primary download server: %1 Trying backup server...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The component downloaded but failed its startup check. Please contact support.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the %1 %2 (%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The component printed nothing when it was run.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not install %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server returned a bad response (HTTP %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the %1 channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Asking %1 for its latest release...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not check %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The latest release on %1 has no %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not tell which version is installed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not installing the %1 release &quot;%2&quot;: it names no version like the installed %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not installing the %1 release %2: it has the installed version but other bytes (digest %3, installed %4).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Up to date on %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keeping %1: %2 was rolled back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not installing the %1 release %2: it is older than the installed %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not installing %1: the release publishes no SHA-256 digest for it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switching the %1 to %2: installing %3 in place of %4.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updating %1...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The component printed no version when it was run.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updated to %1 from %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new %1 %2 failed its check, so the previous version %3 is back in use.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no earlier %1 to go back to.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The earlier %1 %2 did not start, so %3 stays in use.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rolled back the %1 from %2 to %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1 is %2 days old (version %3) and could not be updated. Downloads from YouTube may fail until it is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking required components...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking media components...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download component is ready.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installing download component...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media conversion component is ready.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installing media conversion component...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media inspection component is ready.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installing media inspection component...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installing JavaScript runtime component...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keeping %1: the %2 channel says its releases after %3 do not run on this system, so %4 is not installed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ComponentRequest</name>
    <message>
        <source>The server took too long to send %1 (limit: %2 s).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConnectionCheck</name>
    <message>
        <source>Proxy Required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browser Required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cookies.txt Required</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConnectionSummary</name>
    <message>
        <source>Proxy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cookies.txt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browser cookies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CutContainers</name>
    <message>
        <source>video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>this video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>this audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot hold this file&apos;s %2 without converting it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, and no other format can either.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1. Choose %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> or </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Error</name>
    <message>
        <source>The request timed out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A server with the specified hostname could not be found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not connect to the server.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The network connection was lost.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The DNS lookup failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Internet connection appears to be offline.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server returned a bad response.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server returned no data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The downloaded data could not be decoded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A secure connection to the server could not be made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The certificate for this server is invalid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A network error occurred.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be opened because you don&apos;t have permission to view it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You don&apos;t have permission to save the file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be saved because there isn&apos;t enough space.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file doesn&apos;t exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The resource could not be loaded because a secure connection is required.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The resource exceeds the maximum size.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The URL is not supported.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileManagerHelper</name>
    <message>
        <source>A file is in the way.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder could not be created.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GithubRelease</name>
    <message>
        <source>The data couldn&apos;t be read because it isn&apos;t in the correct format.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data couldn&apos;t be read because it is missing.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryDatabase</name>
    <message>
        <source>The history&apos;s folder could not be made: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The history cannot be made in %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The history was written by a newer version of Vexlo, so it is left as it is and new downloads are not added to it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The history file cannot be written, so new downloads are not added to it: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The history is in use by another program. Downloads are added to it once that program lets go of it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The history could not be opened: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The history file is damaged and could not be moved aside: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The history file was damaged. It was kept as %1, and a new history was started.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The history could not be written: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IncomingLinks</name>
    <message>
        <source>it is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is longer than %1 characters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds blanks or control characters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>only http and https links are taken</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a valid web address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refused the link &quot;%1&quot;: %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LiveStream</name>
    <message>
        <source>%1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 d %2 h</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live now (for %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starts later (no time announced)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starts at %1 (due now)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starts at %1 (in %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Was live</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for the stream to start...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starts in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recorded %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording %1 · %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MediaCutterError</name>
    <message>
        <source>The media conversion component is not installed. Please restart the app and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media processing stopped unexpectedly.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MediaDetails</name>
    <message>
        <source>The details are too large to read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The details could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> bytes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MediaDetailsFetcher</name>
    <message>
        <source>The link&apos;s details could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the link&apos;s details took too long.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The link&apos;s details are too large to read.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MoreOptions</name>
    <message>
        <source>The start of the time range must be given as %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The end of the time range must be given as %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start time must be before end time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The time range goes past the end of the media (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid Time Range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid Subtitle Languages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter language codes such as “en” or “pt-BR”, separated by commas, or leave the field empty for the original language.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No SponsorBlock Categories</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please choose at least one SponsorBlock category, or turn SponsorBlock off.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlatformWords</name>
    <message>
        <source>A secure connection could not be established. Check your Mac&apos;s date and network settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A secure connection could not be established. Check your computer&apos;s date and network settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>macOS denied access. Check permissions for Vexlo&apos;s Application Support folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The system denied access. Check permissions for Vexlo&apos;s data folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This component does not support this Mac&apos;s processor. Please contact support.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This component does not support this computer&apos;s processor. Please contact support.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The downloaded component is not a runnable Mac application. Please contact support.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The downloaded component is not a runnable program for this system. Please contact support.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This component could not run with the macOS libraries on this Mac. Please contact support.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This component could not run with the system libraries on this computer. Please contact support.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The component stopped unexpectedly or was stopped by macOS. Please contact support.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The component stopped unexpectedly or was stopped by the system. Please contact support.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a Mach-O executable supporting %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not an ELF executable supporting %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PluginFolder</name>
    <message>
        <source>It is not a folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is neither a folder nor a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is one level too high: put it into a folder of its own, such as plugins/my-provider/yt_dlp_plugins/.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds no yt_dlp_plugins folder, so yt-dlp ignores it: its files belong in %1/yt_dlp_plugins/.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; lies loose in the plugins folder, where yt-dlp ignores it: put it into a folder of its own, in yt_dlp_plugins/extractor/.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be used and is skipped: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReleaseChannel</name>
    <message>
        <source>Nightly</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stable</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>the settings file could not be written</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SignedChecksums</name>
    <message>
        <source>The download component&apos;s release carries no signed checksum for this computer, so it was not installed. Please try again later. [Checksums missing]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download component&apos;s checksums are not signed by its publisher, so it was not installed. Please contact support. [Checksums signature]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download component&apos;s checksums could not be read, so it was not installed. Please contact support. [Checksums format]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The downloaded component does not match its signed checksum, so it was not installed. Please contact support. [Checksums mismatch]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SupportFailure</name>
    <message>
        <source>The server took too long to respond. Please try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no internet connection.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server address could not be reached. Check your connection or network filter.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough free disk space.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server returned an incomplete or incompatible component. Please contact support.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The operation could not finish. Share this code with support.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserFile</name>
    <message>
        <source>It is not a regular file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is too large.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the file took too long.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WindowTitles</name>
    <message>
        <source>Bulk Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media Cutter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Components</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>YouTube Readiness</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>YoutubeReadiness</name>
    <message>
        <source>unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download component</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yt-dlp did not say its version in a form this program reads: press Check Now in the Components window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no channel named</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 (%2), %n day(s) old</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>YouTube downloads tend to fail with a yt-dlp this old: press Check Now, or choose the nightly channel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A newer yt-dlp may be out: press Check Now in the Components window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing to do.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JavaScript runtime</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press Check Now in the Components window: it installs Deno, which yt-dlp needs for YouTube.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yt-dlp did not name its JavaScript runtime in a form this program reads. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>turned off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (too old)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yt-dlp cannot use this version. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yt-dlp could not tell this runtime&apos;s version. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Challenge solver scripts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not usable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scripts yt-dlp has are missing or too old: press Check Now for a newer yt-dlp, which carries them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yt-dlp names its solver scripts only when it solves a YouTube challenge; check again with a YouTube link that downloads.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Impersonation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yt-dlp did not list its optional libraries in a form this program reads.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This yt-dlp has no curl_cffi: YouTube does not need it, a few other sites do; the official yt-dlp builds carry it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>curl_cffi %1, not used</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yt-dlp does not use this curl_cffi (not a version it supports): a newer yt-dlp build mends it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>curl_cffi %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PO-token providers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yt-dlp names them only for a YouTube link: check again with one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yt-dlp did not list its PO-token providers in a form this program reads.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none loaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (unavailable)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The provider is loaded but not working: start the service it needs, or see its own instructions.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Without a PO-token provider some YouTube formats fail or are left out: put one in the plugins folder (the README says how).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plugins folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The plugins folder %1 is missing: restart the program to make it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>skipped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be used, so downloads run without plugins: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>wrong layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put a PO-token provider in %1 when YouTube asks for one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yt-dlp did not list the plugin folders it found in a form this program reads.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not found by yt-dlp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yt-dlp did not find a plugin in &quot;%1&quot;: it needs %1/yt_dlp_plugins/ with the provider in its extractor/ folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n plugin(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Cookies and sign-in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no cookies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, signed out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>YouTube no longer takes these cookies: open YouTube in the browser, sign in again, then check again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yt-dlp says whether it is signed in only for a YouTube link, and only a recent one: check again with one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, signed in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no cookies, signed out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If YouTube asks you to confirm you are not a bot, choose browser cookies in the download options.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These cookies hold no YouTube sign-in: sign in to YouTube in that browser, then check again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last YouTube failure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy the report and send it to yt-dlp&apos;s issue tracker if it keeps failing.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>YtdlpError</name>
    <message>
        <source>The download component is not installed. Please restart the app and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The media conversion component is not installed. Please restart the app and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter one or more proxy addresses separated by commas, or turn off proxy support.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please choose a valid cookies.txt file or turn off cookies support.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The selected save folder is not available. Please choose another folder and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The app cannot save to the selected folder. Please choose another folder and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download could not be completed. Please check the link and your connection, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download was stopped before it finished.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please choose a browser to take cookies from, or turn off browser cookies.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The cookies of the chosen browser could not be read. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download was paused.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::AboutView</name>
    <message>
        <source>Version %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Build %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Features</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download YouTube videos in MP4 format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extract audio in MP3 and M4A formats</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bulk download multiple videos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cut and trim media files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Customizable quality settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose output directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Visit Website</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Support</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Components</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::AppUpdater</name>
    <message>
        <source>Download component</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media conversion component</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media inspection component</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JavaScript runtime component</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download component %1 is now installed. Retry the download to use it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No newer download component is out on the %1 channel yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not check for a newer download component.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The nightly channel usually has fixes for YouTube first: choose it in Components, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download component could not be rolled back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latest release</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nightly channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stable channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (installed from the mirror)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (installed from %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The last release check did not finish.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::BrowserCookiesPicker</name>
    <message>
        <source>Automatic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Browser Cookies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browser profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keyring</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No browser with cookies was found for this user.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::BulkDownloadTableModel</name>
    <message>
        <source>Pending</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Best</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highest Available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lowest Available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Details</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::BulkDownloadView</name>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bulk Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add URLs from File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add URLs (one per line):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add URLs to Queue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Quality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Quality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output Path:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start All Downloads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop All Downloads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear Queue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop Selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Browser Cookies...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume Now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Queue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Queue (%1 items):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bulk downloads finished</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::BulkDownloadViewModel</name>
    <message>
        <source>The download component %1 is now installed; %2 that failed because the site changed will be tried again with it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The stored queue could not be read (%1), so the queue starts empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The stored queue could not be read (%1). It was kept as %2, and the queue starts empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your queue could not be saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 not a link of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 line is</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 lines are</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> or </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 in the queue already</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 link is</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 links are</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Added 1 link.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Added %1 links.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Skipped %1: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The links file could not be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleted %1. Undo puts them back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cleared %1 from the queue. Undo puts them back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put back %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloads are running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closing the window stops them. The queue keeps its entries.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop and Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::BulkQueueRunner</name>
    <message>
        <source>Already downloaded</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::BulkUrlIntake</name>
    <message>
        <source>The file is not a text file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is larger than %1 MB.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::ComponentsPanelModel</name>
    <message>
        <source>The download component now comes from the %1 channel, from its next check.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download component is %1 days old (version %2). Downloads from YouTube may fail until it is updated: Check Now, or choose the nightly channel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some components could not be made ready.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Component check completed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Component check completed; the release check failed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::ComponentsView</name>
    <message>
        <source>Stable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nightly</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Never</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Components</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Component</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last checked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last proved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download component channel:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download component channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nightly builds get YouTube fixes days or weeks before a stable release.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check Now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Roll Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not installed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Roll Back to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>YouTube Readiness</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::DesktopNotifier</name>
    <message>
        <source>Show in Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 completed, %2 failed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::DownloadFailure</name>
    <message>
        <source>Close the browser, or choose another profile or keyring under Connection Options (or no cookies), then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Under Connection Options, choose cookies from a browser where you are signed in, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The cookies of the chosen browser could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>YouTube asked to confirm that you are not a bot.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The site is limiting requests from this connection for now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wait up to an hour before trying again; a bulk queue pauses and resumes by itself.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This video is private.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If its owner shared it with you, choose cookies from a browser where you are signed in under Connection Options, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This video is for the channel&apos;s members only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If you are a member, choose cookies from a browser where you are signed in under Connection Options, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This video can only be watched when signed in, for example because it is age-restricted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This video is not available in your country.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn on Use Proxies with a proxy in a country where it is available, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This live event has not started yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try again once it has started.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This video is copy-protected (DRM) and cannot be saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no way around this protection; choose another video.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This video has been removed or is no longer available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check the link; there may be nothing left to save.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This link is not supported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check that it is the address of a video or playlist page, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough free disk space to save this file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free some space or choose another save folder, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file name is too long for the save folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a save folder with a shorter path or a shorter file name, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download component could not read this site; the site has probably changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A newer download component usually mends this; try again in a while.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download component found no JavaScript runtime it can use (missing or too old); YouTube needs one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Components and choose Check Now to install the JavaScript runtime component (Deno 2.3 or later), then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download component lacks the scripts that solve YouTube&apos;s challenges, or has them in a version it does not take.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A newer download component brings matching scripts: open Components and choose Check Now (or the nightly channel), then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>YouTube offered this video only through its own streaming protocol (SABR), which the download component cannot save.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>See YouTube readiness in Components for what is missing (browser cookies or a PO-token provider usually help), then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The site refused the download (HTTP 403).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It usually wants a signed-in session: under Connection Options, choose cookies from a browser where you are signed in, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::DownloadOptionsModel</name>
    <message>
        <source>Your settings could not be saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The app could not install the required components. Please check your internet connection and try again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::HistoryListModel</name>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Already there</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::HistoryView</name>
    <message>
        <source>History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search titles, uploaders and links</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove from History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete File...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep history:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forever</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For a number of days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not at all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear History...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Again with Current Options</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::HistoryViewModel</name>
    <message>
        <source>All Outcomes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Already There</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Any Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Today</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last 7 Days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last 30 Days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last 12 Months</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete the file?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is deleted from the disk. The row stays in the history.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear the history?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every row is removed from the history. The downloaded files stay where they are.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop keeping a history?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every row is removed from the history and new downloads are not added. The downloaded files stay where they are.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop Keeping History</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::LinkHandoff</name>
    <message numerus="yes">
        <source>Refused %n more handed-over links.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>vexlo::LogBox</name>
    <message>
        <source>Log</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::MainWindowView</name>
    <message>
        <source>Link on the clipboard: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved in %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Vexlo window says why.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bulk Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media Cutter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>YouTube URL:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter YouTube URL here...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Quality:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Quality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Quality:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Quality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Best</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lowest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output Path:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output folder path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Playlists</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip downloads I already have</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Progress:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Browser Cookies...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Already downloaded: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A newer download component is installed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved %1 files in %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::MainWindowViewModel</name>
    <message>
        <source>Component check completed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter a valid URL.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Entries Chosen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose at least one entry of the playlist to download.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preparing your download...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking for a newer download component...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Already downloaded: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download completed successfully.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Required components could not be installed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Debug log saved at: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download failed. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download was stopped by the user.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A download is running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closing the window stops it, and its partial files are removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop and Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved %1 files in %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The stream ended. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for the stream, which starts at %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording the live stream. Stop ends the recording and keeps it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>YouTube Readiness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finishing the recording...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::MediaCutJob</name>
    <message>
        <source>The clip came out empty, so nothing was saved. Please check the times and try again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::MediaCutterView</name>
    <message>
        <source>Media clip saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media cutting failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Media Cutter window says why.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media Cutter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Media File:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No file selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media Information:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trim Settings:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Time:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End Time:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format: HH:MM:SS (e.g., 01:30:45)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output Settings:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output file name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cut Media</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Progress:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cutting...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::MediaCutterViewModel</name>
    <message>
        <source>Video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A cut is running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closing the window stops it, and nothing of it is kept.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop and Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace “%1”?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A file of that name is already in the folder. Replacing it overwrites it with the clip.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: Start time must be before end time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: The end time %1 is past the end of the file, which is %2 long (%3 s).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preparing media clip...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected file: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving to: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clip range: %1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Required media components could not be installed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media cutting failed. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media clip saved successfully.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Processing media... %1%</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::MediaDetailsModel</name>
    <message>
        <source>Estimated size: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not offered: you get %2p.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::MediaDetailsView</name>
    <message>
        <source>Reading the link&apos;s details...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No details for this link: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Playlist of %1 entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lowest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Best</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (not offered, gives %1p)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From the start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record the live stream</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::MoreOptionsSection</name>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Embedded in the video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved beside the file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mark as chapters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title and ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uploader and title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Playlist index and title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sponsor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Self-promotion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interaction reminder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Intro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filler</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitles:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>original language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitle languages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language codes separated by commas, such as “en, pt-BR”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SponsorBlock:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Embed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio files always get their cover picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time Range:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>from HH:MM:SS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>to HH:MM:SS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time range start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time range end</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed Limit:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Limit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed limit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> KB/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Name:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::OptionsPanel</name>
    <message>
        <source>Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Quality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Quality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Playlists</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Proxies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Proxies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use cookies.txt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cookies.txt path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Browser Cookies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keyring</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip downloads I already have</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitle languages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatic captions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SponsorBlock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SponsorBlock categories</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SponsorBlock service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thumbnail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metadata</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chapters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time range start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time range end</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed limit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection Options:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::PlaylistEntriesModel</name>
    <message>
        <source>Entry %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Showing the first %1 of %2 entries</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::PlaylistPickerView</name>
    <message>
        <source>Playlist entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to Queue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 chosen</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::QueuePoliteness</name>
    <message>
        <source>Paused until %1 because YouTube is limiting requests</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paused until %1 because the site is limiting requests</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::SleepInhibitor</name>
    <message>
        <source>Downloading</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::UserPrompts</name>
    <message>
        <source>Text files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media files</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::YoutubeReadinessModel</name>
    <message>
        <source>the cookies file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking with %1...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The check was stopped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The check could not run: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checked with %1 in %2 s.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::YoutubeReadinessView</name>
    <message>
        <source>unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ready</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>attention</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>problem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>YouTube Readiness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One simulated run of yt-dlp with your download options shows whether YouTube downloads will work, and what to do if not.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A YouTube link to check with</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use yt-dlp&apos;s Test Video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The report is on the clipboard.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press Check to run yt-dlp once with this link.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a YouTube link, or use yt-dlp&apos;s test video.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::YtdlpManager</name>
    <message>
        <source>This item is already downloaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preparing output file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Processing media...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adding media details...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the browser&apos;s cookies...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This item needs account access. Add a cookies.txt file and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Proxy connection failed. Please check the proxy address and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Already downloaded: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This link is not supported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This media is unavailable.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network connection failed. Please check your connection and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download could not continue. Please check the link and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading... %1%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entry %1 of %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server cannot resume this download, so it starts over.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The partial file changed while the download was paused, so it starts over.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resuming the download...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
