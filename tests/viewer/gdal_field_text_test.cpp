// The fast field text must be character for character what GDAL's GetFieldAsString gives, for
// every field kind and across the whole range of reals (the panel compares these texts).
#include "viewer/import/gdal_field_text.h"

#include <gtest/gtest.h>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vx::viewer {
namespace {

// A layer in GDAL's memory driver with one field of every kind worth checking.
class FieldTextTest : public ::testing::Test {
 protected:
  enum Field {
    kReal,
    kFixed3,
    kFixed0,
    kFixed20,
    kFloat32,
    kInt,
    kInt64,
    kBool,
    kText,
    kDate,
    kList
  };

  void SetUp() override {
    GDALAllRegister();
    GDALDriver* memory = GetGDALDriverManager()->GetDriverByName("Memory");
    ASSERT_NE(memory, nullptr);
    dataset.reset(memory->Create("", 0, 0, 0, GDT_Unknown, nullptr));
    layer = dataset->CreateLayer("t", nullptr, wkbNone, nullptr);
    const struct {
      const char* name;
      OGRFieldType type;
      OGRFieldSubType subtype;
      int width, precision;
    } fields[] = {{"real", OFTReal, OFSTNone, 0, 0},       {"fixed3", OFTReal, OFSTNone, 12, 3},
                  {"fixed0", OFTReal, OFSTNone, 5, 0},     {"fixed20", OFTReal, OFSTNone, 30, 20},
                  {"float32", OFTReal, OFSTFloat32, 0, 0}, {"int", OFTInteger, OFSTNone, 0, 0},
                  {"int64", OFTInteger64, OFSTNone, 0, 0}, {"bool", OFTInteger, OFSTBoolean, 0, 0},
                  {"text", OFTString, OFSTNone, 0, 0},     {"date", OFTDateTime, OFSTNone, 0, 0},
                  {"list", OFTIntegerList, OFSTNone, 0, 0}};
    for (const auto& f : fields) {
      OGRFieldDefn defn(f.name, f.type);
      defn.SetSubType(f.subtype);
      defn.SetWidth(f.width);
      defn.SetPrecision(f.precision);
      ASSERT_EQ(layer->CreateField(&defn), OGRERR_NONE);
    }
    feature = std::make_unique<OGRFeature>(layer->GetLayerDefn());
  }

  // Checks field `index` of the feature against GDAL.
  void ExpectSameAsGdal(int index) {
    std::string fast = "x";
    AppendFieldText(fast, *feature, index);
    const std::string gdal =
        feature->IsFieldSetAndNotNull(index) ? feature->GetFieldAsString(index) : "";
    EXPECT_EQ(fast, "x" + gdal) << "field " << index;
  }

  GDALDatasetUniquePtr dataset;
  OGRLayer* layer = nullptr;
  std::unique_ptr<OGRFeature> feature;
};

TEST_F(FieldTextTest, RealsMatchGdalForEveryWidth) {
  std::vector<double> values = {0.0,
                                -0.0,
                                0.5,
                                0.1,
                                1.0 / 3,
                                -2.25,
                                1234.5678,
                                0.0005,
                                2.5,
                                0.125,
                                1e15,
                                1e16,
                                123456789012345678.0,
                                1e-5,
                                1e-300,
                                5e-324,
                                1e300,
                                DBL_MAX,
                                -DBL_MIN,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  std::mt19937_64 random(20240131);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (int i = 0; i < 5000; ++i)
    values.push_back(mantissa(random) * std::pow(10, exponent(random)));
  for (const double value : values) {
    SCOPED_TRACE(value);
    for (const int field : {kReal, kFixed3, kFixed0, kFixed20, kFloat32}) {
      feature->SetField(field, value);
      ExpectSameAsGdal(field);
    }
  }
}

TEST_F(FieldTextTest, OtherKindsMatchGdal) {
  for (const GIntBig value :
       {GIntBig{0}, GIntBig{-1}, GIntBig{2147483647}, GIntBig{-2147483647 - 1}, GIntBig{9000000000},
        std::numeric_limits<GIntBig>::min(), std::numeric_limits<GIntBig>::max()}) {
    feature->SetField(kInt64, value);
    ExpectSameAsGdal(kInt64);
    feature->SetField(kInt, static_cast<int>(value));
    ExpectSameAsGdal(kInt);
  }
  feature->SetField(kBool, 1);
  ExpectSameAsGdal(kBool);
  feature->SetField(kText, "A & B <c>");
  ExpectSameAsGdal(kText);
  feature->SetField(kDate, 2024, 1, 31, 13, 5, 7.5f, 100);
  ExpectSameAsGdal(kDate);
  const int list[] = {1, 2, 3};
  feature->SetField(kList, 3, list);
  ExpectSameAsGdal(kList);
  // Null and unset fields give nothing.
  feature->SetFieldNull(kReal);
  ExpectSameAsGdal(kReal);
  feature->UnsetField(kText);
  ExpectSameAsGdal(kText);
}

}  // namespace
}  // namespace vx::viewer
