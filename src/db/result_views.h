// The views that read the stored rules and itemsets as text: one row per
// item, with the catalogue's names in place of the field id. Command s
// creates them with its tables; command m creates them when they are
// missing. An item whose field id has no catalogue row shows NULL names.
// The engine names a compound select's columns after its last select, so
// each select names them, and it refuses a view over a missing table, so
// the catalogue must exist first.
#ifndef VEXMOR_DB_RESULT_VIEWS_H_
#define VEXMOR_DB_RESULT_VIEWS_H_

namespace vexmor {

constexpr char kCreateRuleItemsView[] =
    "CREATE VIEW Rule_Items AS "
    "SELECT Rules.ID AS Rule_ID, 'head' AS Role, Field_Type.Protocol AS Protocol, "
    "Field_Type.Field AS Field, Rules.Value AS Value "
    "FROM Rules LEFT JOIN Field_Type ON Field_Type.ID = Rules.Head "
    "UNION ALL "
    "SELECT Elements.Rule_ID AS Rule_ID, 'body' AS Role, Field_Type.Protocol AS Protocol, "
    "Field_Type.Field AS Field, Elements.Value AS Value "
    "FROM Elements LEFT JOIN Field_Type ON Field_Type.ID = Elements.Field;";

constexpr char kCreateItemsetItemsView[] =
    "CREATE VIEW Itemset_Items AS "
    "SELECT Items.Itemset_ID AS Itemset_ID, Field_Type.Protocol AS Protocol, "
    "Field_Type.Field AS Field, Items.Value AS Value "
    "FROM Items LEFT JOIN Field_Type ON Field_Type.ID = Items.Field;";

}  // namespace vexmor

#endif  // VEXMOR_DB_RESULT_VIEWS_H_
