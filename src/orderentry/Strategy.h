// The strategy template: a class T with two roles, one factory instance (id 0) that
// creates, numbers, owns and deletes instances, and any number of numbered instances.
// Both are dispatcher agents with hidden windows named "CVxStrategy", addressed on
// ("APP_STRATEGY", T's name) with a negative item int selecting the operation; an
// instance is further addressed by ("TID", "", its id).
//   -11 factory: create an instance (int* receives the id)
//   -12 factory: delete the instance of that id (long), posted by an instance that ends
//   -2, -3 factory (with TID = INT_MAX): commands for all instances, none acts on them
//   -6, -8 instance (with TID = its id): accepted and ignored
// The factory asks for the logger once; the instances it makes take the factory's.
#pragma once

#include <boost/function.hpp>
#include <climits>
#include <map>
#include <memory>
#include <string>

#include "dispatcher/DispatcherAgent.h"
#include "log/Logger.h"

template <class T>
class CVxStrategy : public Dispatcher::CDispatcherAgentWindow {
public:
    // Without a logger the logger service is asked for one.
    CVxStrategy(bool factory, int id, std::string name, std::string description, VxLog::CLogger* logger = nullptr)
        : CDispatcherAgentWindow("CVxStrategy"), m_pLogger(logger), m_Name(std::move(name)),
          m_Description(std::move(description)), m_ID(factory ? 0 : id), m_bFactory(factory) {
        if (!m_pLogger) FetchLogger();
        if (factory) SubscribeFactory();
        else SubscribeInstance();
    }
    // The factory deletes the instances left in its map.
    ~CVxStrategy() override = default;

    // Factory: a new instance under the next id, owned by the factory.
    T* CreateInstance(int* id) {
        const int newID = Counter()++;
        if (id) *id = newID;
        auto instance = std::make_unique<T>(false, newID, m_pLogger);
        T* raw = instance.get();
        m_Instances[newID] = std::move(instance);
        return raw;
    }
    // Factory: deletes the instance of that id; an id not in the map is ignored.
    void DeleteInstance(long id) {
        auto it = m_Instances.find(static_cast<int>(id));
        if (it == m_Instances.end()) return;
        std::unique_ptr<T> instance = std::move(it->second);
        m_Instances.erase(it);
    }

    int GetID() const { return m_ID; }
    bool IsFactory() const { return m_bFactory; }
    const std::string& GetName() const { return m_Name; }
    const std::string& GetDescription() const { return m_Description; }
    const std::string& GetCategory() const { return m_Category; }
    const std::map<int, std::unique_ptr<T>>& Instances() const { return m_Instances; }

protected:
    // The topic of one operation of this class.
    Dispatcher::CTopic Command(int operation) const { return Dispatcher::CTopic(Dispatcher::Item(m_Category, m_Name, operation)); }
    // The same addressed to one instance.
    Dispatcher::CTopic InstanceCommand(int operation, int id) const {
        return Command(operation).AddItem(Dispatcher::Item("TID", "", id));
    }
    VxLog::CLogger* Logger() const { return m_pLogger; }

private:
    static int& Counter() {
        static int counter = 1;
        return counter;
    }

    // Asks the application shell's logger service ("SYSTEM", "GetLoggerPtr", 0x80000000)
    // for the logger; without an answer the registry is taken directly and that is logged.
    void FetchLogger() {
        VxLog::CLogger* logger = nullptr;
        const long answered =
            Send(Dispatcher::CTopic(Dispatcher::Item("SYSTEM", "GetLoggerPtr", INT_MIN)), VxDataType::CVxParam(&logger));
        m_pLogger = logger ? logger : VxLog::CLogger::GetInstance();
        if (answered == 0 || !logger)
            m_pLogger->Log(VxLog::LevelWarning, "日志服务 SYSTEM/GetLoggerPtr 无应答: " + m_Name, "GLOBAL", std::string());
    }
    void SubscribeFactory() {
        Counter() = 1;
        m_Instances.clear();
        Subscribe(Command(-11), boost::function<void(int*)>([this](int* id) { CreateInstance(id); }));
        Subscribe(Command(-12), boost::function<void(long)>([this](long id) { DeleteInstance(id); }));
        // Commands for every instance at once: no instance of this class acts on them.
        for (int walk : {-2, -3}) Subscribe(InstanceCommand(walk, INT_MAX), boost::function<void()>([] {}));
    }
    void SubscribeInstance() {
        for (int ignored : {-6, -8}) Subscribe(InstanceCommand(ignored, m_ID), boost::function<void()>([] {}));
    }

    VxLog::CLogger* m_pLogger = nullptr;
    std::string m_Name;
    std::string m_Description;
    std::string m_Category = "APP_STRATEGY";
    std::map<int, std::unique_ptr<T>> m_Instances;
    int m_ID;
    bool m_bFactory;
};
