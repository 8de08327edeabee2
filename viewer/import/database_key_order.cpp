#include "viewer/import/database_key_order.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <optional>
#include <string_view>

#include "viewer/import/database_source.h"

namespace vx::viewer {

namespace {

// The name GDAL's result layers take a column of FIDs from.
constexpr std::string_view kResultFidName = "ogc_fid";

// `text` as an SQL string constant that means the same whatever standard_conforming_strings is.
std::string Literal(std::string_view text) {
  return "E" + QuotedValue(text);
}

// `name` as an SQL identifier.
std::string Identifier(std::string_view name) {
  std::string out = "\"";
  for (const char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// The table behind a layer: its name for SQL and its key columns, each as SQL.
struct TableKey {
  std::string table;  // "schema"."name"
  std::string key;    // the primary key's columns, "a", "b"; empty without one
};

// The table GDAL named `layer` (its own name in the current schema, else "schema.name"; a
// layer of one of several geometry columns adds "(column)") and its primary key, as the server
// quotes them; nullopt when the server names none.
std::optional<TableKey> FindTable(GDALDataset& dataset, OGRLayer& layer) {
  std::string name = layer.GetName();
  OGRFeatureDefn* defn = layer.GetLayerDefn();
  if (defn->GetGeomFieldCount() == 1) {
    const std::string suffix = std::string("(") + defn->GetGeomFieldDefn(0)->GetNameRef() + ")";
    if (name.size() > suffix.size() && name.ends_with(suffix))
      name.resize(name.size() - suffix.size());
  }
  const std::string literal = Literal(name);
  const std::string sql =
      "SELECT format('%I.%I', n.nspname, c.relname) AS vx_table, "
      "(SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY k.i) "
      "FROM pg_index x CROSS JOIN LATERAL unnest(x.indkey::int2[]) WITH ORDINALITY AS k(attnum, i) "
      "JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.attnum "
      "WHERE x.indrelid = c.oid AND x.indisprimary) AS vx_key "
      "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
      "WHERE (n.nspname = current_schema() AND c.relname = " +
      literal +
      ") OR (n.nspname <> current_schema() AND n.nspname || '.' || c.relname = " + literal +
      ") ORDER BY n.nspname = current_schema() DESC LIMIT 1";
  const ResultLayer result(dataset.ExecuteSQL(sql.c_str(), nullptr, nullptr), {&dataset});
  if (!result) return std::nullopt;
  const OGRFeatureUniquePtr row(result->GetNextFeature());
  if (!row || !row->IsFieldSetAndNotNull(0)) return std::nullopt;
  TableKey found{row->GetFieldAsString(0), {}};
  if (row->IsFieldSetAndNotNull(1)) found.key = row->GetFieldAsString(1);
  return found;
}

// Whether `rows` has the fields (names, types), geometry columns and FIDs of `table`.
bool SameColumns(OGRLayer& table, OGRLayer& rows) {
  OGRFeatureDefn* a = table.GetLayerDefn();
  OGRFeatureDefn* b = rows.GetLayerDefn();
  if (a->GetFieldCount() != b->GetFieldCount() || a->GetGeomFieldCount() != b->GetGeomFieldCount())
    return false;
  if ((*table.GetFIDColumn() == '\0') != (*rows.GetFIDColumn() == '\0')) return false;
  for (int i = 0; i < a->GetFieldCount(); ++i) {
    const OGRFieldDefn* x = a->GetFieldDefn(i);
    const OGRFieldDefn* y = b->GetFieldDefn(i);
    if (std::string_view(x->GetNameRef()) != y->GetNameRef() || x->GetType() != y->GetType() ||
        x->GetSubType() != y->GetSubType())
      return false;
  }
  for (int i = 0; i < a->GetGeomFieldCount(); ++i) {
    if (std::string_view(a->GetGeomFieldDefn(i)->GetNameRef()) !=
        b->GetGeomFieldDefn(i)->GetNameRef())
      return false;
  }
  return true;
}

}  // namespace

void ResultSetRelease::operator()(OGRLayer* layer) const {
  if (layer && dataset) dataset->ReleaseResultSet(layer);
}

KeyOrderedRows ReadInKeyOrder(GDALDataset& dataset, OGRLayer& table) {
  const GDALDriver* driver = dataset.GetDriver();
  if (!driver || std::string_view(driver->GetDescription()) != "PostgreSQL") return {};
  const std::string fid = table.GetFIDColumn();
  CPLErrorReset();
  const std::optional<TableKey> found = FindTable(dataset, table);
  const auto refused = [&table](const std::string& why) {
    return KeyOrderedRows{nullptr, MaskPasswords("layer '" + std::string(table.GetName()) +
                                                 "': its rows are read in the order the table "
                                                 "stores them, not by its key: " +
                                                 why)};
  };
  if (!found) {
    const std::string message = CPLGetLastErrorMsg();
    return message.empty() ? KeyOrderedRows{} : refused(message);
  }
  std::string order = found->key;
  if (order.empty()) {
    if (fid.empty()) return {};  // nothing orders the rows but the table itself
    order = Identifier(fid);
  }
  OGRFeatureDefn* defn = table.GetLayerDefn();
  std::string columns;
  const auto add = [&columns](const std::string& column) {
    if (!columns.empty()) columns += ", ";
    columns += column;
  };
  for (int i = 0; i < defn->GetFieldCount(); ++i) {
    // A field GDAL would take for the FID leaves the rows without the field.
    const std::string_view name = defn->GetFieldDefn(i)->GetNameRef();
    if (name.size() == kResultFidName.size() && EQUAL(name.data(), kResultFidName.data()))
      return refused("a field is named " + std::string(kResultFidName));
  }
  if (!fid.empty()) add(Identifier(fid) + " AS " + std::string(kResultFidName));
  for (int i = 0; i < defn->GetFieldCount(); ++i)
    add(Identifier(defn->GetFieldDefn(i)->GetNameRef()));
  for (int i = 0; i < defn->GetGeomFieldCount(); ++i)
    add(Identifier(defn->GetGeomFieldDefn(i)->GetNameRef()));
  if (columns.empty()) return {};
  const std::string sql = "SELECT " + columns + " FROM " + found->table + " ORDER BY " + order;
  CPLErrorReset();
  ResultLayer rows(dataset.ExecuteSQL(sql.c_str(), nullptr, nullptr), {&dataset});
  if (!rows) return refused(CPLGetLastErrorMsg());
  if (!SameColumns(table, *rows)) return refused("the ordered rows come with other field types");
  return {std::move(rows), {}};
}

}  // namespace vx::viewer
