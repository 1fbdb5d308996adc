#include "app/MessageTemplate.h"

#include <memory>
#include <utility>

namespace {

constexpr const char* kChineseLanguageName = "Chinese";

struct MessageRow {
    const char* key;
    const char* value;
};

const MessageRow kChineseRows[] = {
    {"chinaAudit:title", "健康游戏忠告"},
    {"chinaAudit:message001", "抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。"},
    {"chinaAudit:message002", "适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。"},
    {"common:gohome", "你确定要重新开始吗？所有的更改都将丢失。"},
    {"p005:f", "度"},
    {"p005:cm", "厘米"},
    {"p005:kg", "公斤"},
};

// Every language but Chinese. The audit notice stays Chinese in this set too; only the word
// order at the end of message001 ("上当受骗" against "受骗上当") differs from the Chinese set.
const MessageRow kOtherRows[] = {
    {"chinaAudit:title", "健康游戏忠告"},
    {"chinaAudit:message001", "抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防上当受骗。"},
    {"chinaAudit:message002", "适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。"},
    {"common:gohome", "你确定要重新开始吗？所有的更改都将丢失。"},
    {"p005:f", "F"},
    {"p005:cm", "cm"},
    {"p005:kg", "kg"},
};

} // namespace

// ---------------------------------------------------------------------------------------------
MessageTemplate::MessageTemplate(std::string key, std::string value)
    : key(std::move(key)), value(std::move(value))
{}

// ---------------------------------------------------------------------------------------------
void MessageTemplate::insertRecords(const std::string& languageName)
{
    const bool chinese = languageName == kChineseLanguageName;
    for (const MessageRow& row : chinese ? kChineseRows : kOtherRows) {
        insert(std::make_unique<MessageTemplate>(row.key, row.value));
    }
}
