#pragma once
// The analytics SDK instance: one per process, created by Init and freed by
// Shutdown. It turns events into JSON records (with the super properties every
// track event carries) and queues them for sending.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/analytics/object_node.h"
#include "services/analytics/record_queue.h"

namespace analytics_sdk {

class Tracker {
public:
    // False when the distinct id fails its check. A second call keeps the
    // first instance (and answers true).
    static bool Init(const std::wstring& stagingPath, const std::vector<std::string>& servers,
                     const std::string& distinctId);

    // AddEvent of type "track" with the instance's distinct id; nothing
    // without an instance.
    static void Track(const std::string& eventName, const PropertiesNode& properties);

    // Checks, builds and queues one record; false when a check fails or no
    // instance exists.
    static bool AddEvent(const std::string& type, const std::string& eventName, const PropertiesNode& properties,
                         const std::string& distinctId, const std::string& originalId);

    // Merges node into the super properties; may run on any thread.
    static void MergeSuperProperties(const PropertiesNode& node);

    // Closes the record queue (staging what is unsent) and frees the instance.
    static void Shutdown();

    // The instance's record queue, null without an instance. A caller may go
    // on using it after Shutdown: it is closed then and sends nothing.
    static std::shared_ptr<RecordQueue> Queue();

private:
    Tracker(const std::wstring& stagingPath, const std::vector<std::string>& servers, const std::string& distinctId);
    bool AddEventLocked(const std::string& type, const std::string& eventName, const PropertiesNode& properties,
                        const std::string& distinctId, const std::string& originalId);

    PropertiesNode m_superProperties;
    std::string m_distinctId;
    bool m_loginFlag = false;
    std::shared_ptr<RecordQueue> m_queue;
};

}  // namespace analytics_sdk
