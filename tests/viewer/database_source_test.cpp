// Sources that are no files: which are databases, passwords masked in what is shown and taken
// out of what is kept, a login's fields made into a source, and sources that GDAL opens although
// they are not in the file system.
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gtest/gtest.h>

#include <string>

#include "viewer/import/database_source.h"
#include "viewer/import/gdal_errors.h"
#include "viewer/import/source_file.h"

namespace vx::viewer {
namespace {

TEST(DatabaseSource, PasswordsAreMaskedInSourcesAndMessagesAndTakenOutOfWhatIsKept) {
  const struct {
    const char* text;
    const char* masked;
    const char* kept;
  } cases[] = {
      {"PG:dbname=pts password=s3cret user=me", "PG:dbname=pts password=*** user=me",
       "PG:dbname=pts user=me"},
      {"PG:password=s3cret dbname=pts", "PG:password=*** dbname=pts", "PG:dbname=pts"},
      {"PG:dbname=pts password = 'a b\\' c' host=h", "PG:dbname=pts password = *** host=h",
       "PG:dbname=pts host=h"},
      {"PG:dbname=pts PASSWORD=x sslpassword=y", "PG:dbname=pts PASSWORD=*** sslpassword=***",
       "PG:dbname=pts"},
      // An unquoted value ends at white space only: a quote or '&' is part of it.
      {"PG:password=it's&more dbname=d", "PG:password=*** dbname=d", "PG:dbname=d"},
      {"PG:password=a\\ b dbname=d", "PG:password=*** dbname=d", "PG:dbname=d"},
      // A quote left open hides all that follows.
      {"PG:dbname=d password='open", "PG:dbname=d password=***", "PG:dbname=d"},
      {"postgresql://me:s3cret@host:5432/pts", "postgresql://me:***@host:5432/pts",
       "postgresql://me@host:5432/pts"},
      {"PG:postgresql://me:p@ss/w@host/pts?sslmode=require",
       "PG:postgresql://me:***@host/pts?sslmode=require",
       "PG:postgresql://me@host/pts?sslmode=require"},
      {"postgresql://host/pts?password=s3cret&sslmode=require",
       "postgresql://host/pts?password=***&sslmode=require",
       "postgresql://host/pts?sslmode=require"},
      {"postgresql://host/pts?sslmode=require&password=s3cret",
       "postgresql://host/pts?sslmode=require&password=***",
       "postgresql://host/pts?sslmode=require"},
      // GDAL's messages quote the source they were given.
      {"Unable to open datasource `PG:dbname=x password=s3cret' with the following drivers.",
       "Unable to open datasource `PG:dbname=x password=*** with the following drivers.",
       "Unable to open datasource `PG:dbname=x with the following drivers."},
      // Masked before: the quote after the mask stays.
      {"Cannot open 'PG:dbname=x password=***' as a vector dataset",
       "Cannot open 'PG:dbname=x password=***' as a vector dataset",
       "Cannot open 'PG:dbname=x' as a vector dataset"},
      // Nothing to hide.
      {"password authentication failed for user \"me\"",
       "password authentication failed for user \"me\"",
       "password authentication failed for user \"me\""},
      {"PG:dbname=passwords passwordless=1", "PG:dbname=passwords passwordless=1",
       "PG:dbname=passwords passwordless=1"},
      {"/data/user:name@home/cities.gpkg", "/data/user:name@home/cities.gpkg",
       "/data/user:name@home/cities.gpkg"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MaskPasswords(c.text), c.masked) << c.text;
    EXPECT_EQ(WithoutPasswords(c.text), c.kept) << c.text;
    EXPECT_EQ(MaskPasswords(c.masked), c.masked) << "masked twice: " << c.text;
  }
}

TEST(DatabaseSource, TellsDatabasesFromFiles) {
  for (const char* database : {"PG:dbname=x", "pg:dbname=x", "postgresql://h/x"})
    EXPECT_TRUE(IsDatabaseSource(database)) << database;
  for (const char* other : {"/data/PG:x", "cities.gpkg", "PGDUMP:x", "", "postgresql:/x"})
    EXPECT_FALSE(IsDatabaseSource(other)) << other;
}

TEST(DatabaseSource, ALoginBecomesASourceWithItsValuesQuotedAndNoPassword) {
  const struct {
    DatabaseLogin login;
    const char* table;
    const char* source;
    const char* title;
  } cases[] = {
      {{"", "/run/pg", "5433", "pts", "me"},
       "",
       "PG:host='/run/pg' port='5433' dbname='pts' user='me'",
       "pts"},
      {{"", "db.example", "", "o'brien\\db", ""},
       "public.cities",
       "PG:host='db.example' dbname='o\\'brien\\\\db' tables='public.cities'",
       "public.cities in o'brien\\db"},
      {{"gis", "", "", "", ""}, "roads", "PG:service='gis' tables='roads'", "roads in gis"},
      {{}, "", "PG:", "PG:"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DatabaseSource(c.login, c.table), c.source);
    EXPECT_EQ(DatabaseSourceTitle(c.source), c.title) << c.source;
  }
  EXPECT_EQ(DatabaseSourceTitle("postgresql://me:s3cret@h/pts"), "postgresql://me@h/pts");
}

TEST(DatabaseSource, LibpqReadsTheSourceWithoutGdalsOwnKeywords) {
  const struct {
    const char* source;
    const char* libpq;
  } cases[] = {
      {"PG:host=h dbname='a b' tables=t SCHEMAS=s active_schema=x user=u",
       "host='h' dbname='a b' user='u'"},
      {"PG:postgresql://u@h/d?sslmode=disable", "postgresql://u@h/d?sslmode=disable"},
      {"postgresql://u@h/d", "postgresql://u@h/d"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LibpqConnection(c.source), c.libpq) << c.source;
}

TEST(DatabaseSource, GdalsOwnMessagesComeMasked) {
  ErrorCapture errors;
  CPLError(CE_Failure, CPLE_AppDefined, "`%s' not recognized", "PG:dbname=x password=s3cret");
  EXPECT_EQ(errors.Message(), "`PG:dbname=x password=*** not recognized");
}

TEST(DatabaseSource, ASourceThatIsNoFileIsGdalsToOpen) {
  // In GDAL's memory: not in the file system, and opened all the same.
  const std::string memory = "/vsimem/vx_database_source/pts.geojson";
  static constexpr char kPoints[] = R"({"type": "FeatureCollection", "features": [
    {"type": "Feature", "properties": {"n": 1}, "geometry": {"type": "Point", "coordinates": [1, 2]}}]})";
  VSIFCloseL(VSIFileFromMemBuffer(memory.c_str(),
                                  reinterpret_cast<GByte*>(const_cast<char*>(kPoints)),
                                  sizeof kPoints - 1, FALSE));
  ObjectTree tree;
  EXPECT_EQ(LoadSource(tree, memory, {}).added.size(), 1u);
  VSIUnlink(memory.c_str());

  const struct {
    std::string source;
    const char* said;    // what the message says
    const char* unsaid;  // what it must not say
  } failures[] = {
      {"/no/such/folder/cities.gpkg", "/no/such/folder/cities.gpkg': no such file", "vector"},
      // A database that is not there: the driver's reason, the password masked.
      {"PG:host=/no/such/socket dbname=x password=s3cret",
       "'PG:host=/no/such/socket dbname=x password=***' as a vector dataset", "s3cret"},
      {"postgresql://me:s3cret@/x?host=/no/such/socket", "postgresql://me:***@/x", "s3cret"},
  };
  for (const auto& f : failures) {
    try {
      LoadSource(tree, f.source, {});
      ADD_FAILURE() << f.source << " opened";
    } catch (const SourceError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(f.said), std::string::npos) << what;
      EXPECT_EQ(what.find(f.unsaid), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace vx::viewer
