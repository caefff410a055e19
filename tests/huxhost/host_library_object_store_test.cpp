// The object store: records of each kind written and read back through the
// host database, and the type lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/huxbase.h"
#include "huxhost/host_control.h"
#include "tests/support/work_dir.h"

namespace {

// Gives a type record with just an id and a name, the two fields these tests look at.
CRTUType RtuType(int id, const std::string& name)
{
    CRTUType type;
    type.m_id = id;
    type.m_name = name;
    return type;
}

// Unit, attribute and group are the same in each record, so two records made with equal arguments
// differ in nothing and Changed must return false for them.
CDataType DataType(int id, const std::string& name)
{
    CDataType type;
    type.m_id = id;
    type.m_name = name;
    type.m_unit = "m";
    type.m_attribute = 2;
    type.m_groupName = "水位";
    return type;
}

class HostLibraryObjectStoreTest : public huxtest::WorkDirTest {
protected:
    // Ids and names of the RTU list read with the clause.
    static std::vector<std::pair<int, std::string>> RtuList(const std::string& clause)
    {
        CObArray array;
        // EXPECT is used because ASSERT can't return from a function with a result; a failed read
        // is reported and the list comes back empty.
        EXPECT_TRUE(OutDBObj(kKindRTUDef, clause, array));
        std::vector<std::pair<int, std::string>> rtus;
        for (const auto& object : array) {
            const auto* rtu = dynamic_cast<const CRTUDef*>(object.get());
            if (rtu) rtus.emplace_back(rtu->m_id, rtu->m_name);
        }
        // The ids and names were copied into pairs before this, so the result does not depend on
        // the objects released here.
        DestroyObA(array);
        return rtus;
    }
};

TEST_F(HostLibraryObjectStoreTest, TheClauseOrdersAndFiltersTheRtuList)
{
    // The ids are defined in neither rising nor falling order, so both sorted results depend on
    // the clause.
    HostDefineRTU(1204, "North", 2);
    HostDefineRTU(7, "Weir", 7);
    HostDefineRTU(300, "River", 5);
    using List = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(RtuList("ORDER BY ID ASC"), (List{{7, "Weir"}, {300, "River"}, {1204, "North"}}));
    EXPECT_EQ(RtuList("ORDER BY ID DESC"), (List{{1204, "North"}, {300, "River"}, {7, "Weir"}}));
    EXPECT_EQ(RtuList("WHERE TYPE=5"), (List{{300, "River"}}));
    // Without ORDER BY the database promises no order, so just the number of rows is checked.
    EXPECT_EQ(RtuList("").size(), 3u);
}

TEST_F(HostLibraryObjectStoreTest, ObjectsAreAppendedAndTheirTypesFollowTheKind)
{
    HostDefineRTU(1, "A", 2);
    CObArray array;
    // An entry of another class is already in the array; the read must leave it at index 0 and put
    // the RTU behind it.
    array.push_back(std::make_unique<CRTUType>(RtuType(99, "kept")));
    ASSERT_TRUE(OutDBObj(kKindRTUDef, "ORDER BY ID ASC", array));
    ASSERT_EQ(array.size(), 2u);
    EXPECT_EQ(dynamic_cast<CRTUType&>(*array[0]).m_name, "kept");
    const auto& rtu = dynamic_cast<CRTUDef&>(*array[1]);
    EXPECT_EQ(rtu.m_id, 1);
    EXPECT_EQ(rtu.m_type, 2);
    // The reference rtu points into the array and must not be used after this call.
    DestroyObA(array);
    EXPECT_TRUE(array.empty());
}

TEST_F(HostLibraryObjectStoreTest, AFailingReadLeavesTheArrayAlone)
{
    HostDefineRTU(1, "A", 2);
    CObArray array;
    // An unknown column makes the query fail, and kind 5 is refused as well. Both return false,
    // and nothing is appended.
    EXPECT_FALSE(OutDBObj(kKindRTUDef, "ORDER BY NO_SUCH_COLUMN", array));
    EXPECT_FALSE(OutDBObj(5, "", array));
    EXPECT_TRUE(array.empty());
}

TEST_F(HostLibraryObjectStoreTest, ASavedTypeIsFoundAndADuplicateRefused)
{
    // This lookup misses before the record exists. The later one must still find it, so a miss
    // must not be remembered.
    EXPECT_EQ(GetRTUType(7), nullptr);
    EXPECT_TRUE(SaveDBObj(kOpInsert, kKindRTUType, RtuType(7, "堰闸")));
    const CRTUType* type = GetRTUType(7);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->m_name, "堰闸");
    // A repeated lookup gives the same pointer, not a new copy.
    EXPECT_EQ(GetRTUType(7), type);
    EXPECT_FALSE(SaveDBObj(kOpInsert, kKindRTUType, RtuType(7, "other")));
    EXPECT_EQ(GetRTUType(7)->m_name, "堰闸");
    // The refused duplicate is reported by the return value alone and leaves no line in the log.
    EXPECT_EQ(HostReadLog(), "");
}

TEST_F(HostLibraryObjectStoreTest, DataTypesKeepEveryField)
{
    EXPECT_EQ(GetDataType(204), nullptr);
    ASSERT_TRUE(SaveDBObj(kOpInsert, kKindDataType, DataType(204, "堰闸上游水位")));
    const CDataType* type = GetDataType(204);
    ASSERT_NE(type, nullptr);
    EXPECT_FALSE(type->Changed(DataType(204, "堰闸上游水位")));
    EXPECT_TRUE(type->Changed(DataType(204, "堰闸下游水位")));
    // The id 204 is stored as a data type; an RTU type lookup with the same number must not find
    // it.
    EXPECT_EQ(GetRTUType(204), nullptr);
}

TEST_F(HostLibraryObjectStoreTest, AnUpdatedTypeIsReadAgainWhileTheOldRecordStaysReadable)
{
    ASSERT_TRUE(SaveDBObj(kOpInsert, kKindRTUType, RtuType(5, "old")));
    // This pointer is kept across the update. The new name has to appear in a fresh lookup, while
    // the record behind the old pointer still reads "old", so callers may hold on to a result.
    const CRTUType* before = GetRTUType(5);
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(SaveDBObj(kOpUpdate, kKindRTUType, RtuType(5, "new")));
    EXPECT_EQ(GetRTUType(5)->m_name, "new");
    EXPECT_EQ(before->m_name, "old");
    // The name is empty here although the stored one is "new": a delete goes by the id. Deleting
    // again, or updating an id that was not stored, returns false.
    ASSERT_TRUE(SaveDBObj(kOpDelete, kKindRTUType, RtuType(5, "")));
    EXPECT_EQ(GetRTUType(5), nullptr);
    EXPECT_FALSE(SaveDBObj(kOpDelete, kKindRTUType, RtuType(5, "")));
    EXPECT_FALSE(SaveDBObj(kOpUpdate, kKindRTUType, RtuType(6, "none")));
}

TEST_F(HostLibraryObjectStoreTest, AnObjectOfAnotherKindIsNotSaved)
{
    // The kind and the class of the object have to agree, and in the next call the operation is
    // not one that saves. Neither call may leave a record behind.
    EXPECT_FALSE(SaveDBObj(kOpInsert, kKindDataType, RtuType(1, "x")));
    EXPECT_FALSE(SaveDBObj(kOpSelect, kKindRTUType, RtuType(1, "x")));
    EXPECT_EQ(GetDataType(1), nullptr);
    EXPECT_EQ(GetRTUType(1), nullptr);
}

TEST_F(HostLibraryObjectStoreTest, NamesWithQuotesAndOfAnyLengthComeBackUnchanged)
{
    // An apostrophe would end an SQL literal early if it were pasted in unescaped. The last name
    // has 5004 characters, with its apostrophe near the end, so cutting it short would show as
    // well.
    const std::vector<std::string> names = {
        "O'Brien", "'", "x'); DROP TABLE RTUTYPE; --", "河道'水情", std::string(5000, 'n') + "'end",
    };
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        // The ids run from 100 to 104, so the list read back in ascending order matches the index
        // in names.
        const int id = 100 + static_cast<int>(i);
        ASSERT_TRUE(SaveDBObj(kOpInsert, kKindRTUType, RtuType(id, names[i])));
        ASSERT_NE(GetRTUType(id), nullptr);
        EXPECT_EQ(GetRTUType(id)->m_name, names[i]);
        HostDefineRTU(id, names[i], 2);
    }
    CObArray array;
    ASSERT_TRUE(OutDBObj(kKindRTUDef, "ORDER BY ID ASC", array));
    ASSERT_EQ(array.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(dynamic_cast<CRTUDef&>(*array[i]).m_name, names[i]);
}

}  // namespace
