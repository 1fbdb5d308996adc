/*
 * Keeps the common table as a constant array of literals and copies it into the store inherited
 * from ConfigDataTemplate. InitData calls insertRecords on the first Tem or Lis and again after
 * the language name changes, once the old records are gone. The sets of all store targets are
 * loaded side by side, and the key a caller asks for picks one: "iOS:THIS_APP_ID" and
 * "Google:THIS_APP_ID" are separate records.
 */
#include "app/CommonTemplate.h"

#include <memory>
#include <utility>

namespace {

// Plain pointers to literals, so the array allocates nothing; the strings are built when a record
// is made.
struct CommonRow {
    // The whole key, section included. The part before the colon is what Lis matches, so
    // Lis("Google") returns the rows that start with "Google:".
    const char* key;
    // Stored as written: "|" and "%s" get no treatment here and are left to whoever reads the
    // value.
    const char* value;
};

// EMAIL_FEEDBACK: recipient "|" subject; the subject ends with " V" and the version is
// appended to it. EMAIL_SHARE: "|" subject "|" body "|"; every "%s" of the body is replaced
// by the long store link, and the picture's path is appended.
// GOOGLE_ADS_ID_INTERSTITIAL "none": the target has no full-screen advert unit.
const CommonRow kCommonRows[] = {
    {"iOS:THIS_APP_ID", "quarn.mermaid.dressup.ios"},
    {"iOS:THIS_APP_STORE_URL", "https://apps.apple.com/app/quarn.mermaid.dressup.ios"},
    {"iOS:THIS_APP_STORE_URL_LONG",
     "https://apps.apple.com/app/mermaid-princess-dress-up/quarn.mermaid.dressup.ios"},
    {"iOS:GOOGLE_ADS_ID", "ca-app-pub-0000000000000000/1000000101"},
    {"iOS:GOOGLE_ADS_ID_INTERSTITIAL", "none"},
    {"iOS:EMAIL_FEEDBACK", "support@quarn-games.example|Mermaid Princess Dress Up iOS V"},
    {"iOS:EMAIL_SHARE",
     "|My mermaid princess|Look at the mermaid princess I dressed up! Get the game here: "
     "%s|"},

    {"Amazon:THIS_APP_ID", "com.quarn.mermaid.dressup.amazon"},
    {"Amazon:THIS_APP_STORE_URL",
     "https://www.amazon.com/gp/mas/dl/android?p=com.quarn.mermaid.dressup.amazon"},
    {"Amazon:THIS_APP_STORE_URL_LONG",
     "https://www.amazon.com/gp/mas/dl/android?p=com.quarn.mermaid.dressup.amazon&showAll=1"},
    {"Amazon:GOOGLE_ADS_ID", "ca-app-pub-0000000000000000/1000000201"},
    {"Amazon:GOOGLE_ADS_ID_INTERSTITIAL", "ca-app-pub-0000000000000000/1000000202"},
    {"Amazon:EMAIL_FEEDBACK", "support@quarn-games.example|Mermaid Princess Dress Up Amazon V"},
    {"Amazon:EMAIL_SHARE",
     "|My mermaid princess|Look at the mermaid princess I dressed up! Get the game here: "
     "%s|"},

    {"Google:THIS_APP_ID", "com.quarn.mermaid.dressup"},
    {"Google:THIS_APP_STORE_URL",
     "https://play.google.com/store/apps/details?id=com.quarn.mermaid.dressup"},
    {"Google:THIS_APP_STORE_URL_LONG",
     "https://play.google.com/store/apps/details?id=com.quarn.mermaid.dressup&hl=en"},
    {"Google:GOOGLE_ADS_ID", "ca-app-pub-0000000000000000/1000000301"},
    {"Google:GOOGLE_ADS_ID_INTERSTITIAL", "ca-app-pub-0000000000000000/1000000302"},
    {"Google:EMAIL_FEEDBACK", "support@quarn-games.example|Mermaid Princess Dress Up V"},
    {"Google:EMAIL_SHARE",
     "|My mermaid princess|Look at the mermaid princess I dressed up! Get the game here: "
     "%s|"},
};

} // namespace

// ---------------------------------------------------------------------------------------------
CommonTemplate::CommonTemplate(std::string key, std::string value)
    : key(std::move(key)), value(std::move(value))
{}

// ---------------------------------------------------------------------------------------------
void CommonTemplate::insertRecords(const std::string& /*languageName*/)
{
    // Order matters only for a repeated key, where insert keeps the earlier row and drops the
    // later one.
    for (const CommonRow& row : kCommonRows) {
        // The table takes ownership, so a pointer obtained from Tem dies at the next refill.
        insert(std::make_unique<CommonTemplate>(row.key, row.value));
    }
}
