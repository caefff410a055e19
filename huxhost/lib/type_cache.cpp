// RTU types and data types as the object store holds them, kept host-side
// so that the records given out stay valid.
#include "huxhost/lib/type_cache.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/mutex.h"
#include "host/huxbase.h"

namespace {

template <class Record, int Kind>
class TypeCache {
public:
    const Record* Find(int id)
    {
        if (const Record* cached = Cached(id)) return cached;
        // Read without holding the cache, so that a caller holding the host
        // database cannot deadlock against a lookup here.
        std::unique_ptr<Record> stored = ReadStored(id);
        if (!stored) return nullptr;
        LockGuard lock(m_mutex);
        auto [it, inserted] = m_current.try_emplace(id, std::move(stored));
        return it->second.get();
    }

    void Forget(int id)
    {
        LockGuard lock(m_mutex);
        auto it = m_current.find(id);
        if (it == m_current.end()) return;
        m_retired.push_back(std::move(it->second));
        m_current.erase(it);
    }

    void Clear()
    {
        LockGuard lock(m_mutex);
        m_current.clear();
        m_retired.clear();
    }

private:
    const Record* Cached(int id)
    {
        LockGuard lock(m_mutex);
        auto it = m_current.find(id);
        return it == m_current.end() ? nullptr : it->second.get();
    }

    static std::unique_ptr<Record> ReadStored(int id)
    {
        CObArray found;
        if (!OutDBObj(Kind, "WHERE ID=" + std::to_string(id), found)) return nullptr;
        for (auto& object : found) {
            auto* record = dynamic_cast<Record*>(object.get());
            if (record && record->m_id == id) return std::make_unique<Record>(*record);
        }
        return nullptr;
    }

    Mutex m_mutex;
    std::map<int, std::unique_ptr<Record>> m_current GUARDED_BY(m_mutex);
    // Replaced records, kept because callers hold their addresses.
    std::vector<std::unique_ptr<Record>> m_retired GUARDED_BY(m_mutex);
};

TypeCache<CRTUType, kKindRTUType>& RtuTypes()
{
    static TypeCache<CRTUType, kKindRTUType> cache;
    return cache;
}

TypeCache<CDataType, kKindDataType>& DataTypes()
{
    static TypeCache<CDataType, kKindDataType> cache;
    return cache;
}

}  // namespace

const CRTUType* GetRTUType(int id)
{
    return RtuTypes().Find(id);
}

const CDataType* GetDataType(int id)
{
    return DataTypes().Find(id);
}

namespace huxhost {

void ForgetCachedType(int kind, int id)
{
    if (kind == kKindRTUType) RtuTypes().Forget(id);
    if (kind == kKindDataType) DataTypes().Forget(id);
}

void ForgetTypeCaches()
{
    RtuTypes().Clear();
    DataTypes().Clear();
}

}  // namespace huxhost
