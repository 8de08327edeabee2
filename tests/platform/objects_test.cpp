#include "platform/objects.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/raised_error.h"

namespace vx {
namespace {

using testing::ErrorNumber;

struct Named : virtual Object {
  virtual int Name() const = 0;
};
struct Sized : virtual Object {
  virtual int Size() const = 0;
};
// Sized lies at a different distance from Object in each of these.
struct Both : Sized, Named {
  int Name() const override { return 1; }
  int Size() const override { return 2; }
};
struct Padded : Named {
  char pad[24] = {};
  int Name() const override { return 3; }
};
struct OnlySized : Sized {
  int Size() const override { return 4; }
};

// Queries on objects of different types in turn, so that every query follows one on another
// type or on the same type: each finds the interface where a dynamic cast finds it.
TEST(QueryInterface, FindsTheInterfaceOfObjectsOfEveryTypeInAnyOrder) {
  const std::vector<std::shared_ptr<Object>> objects{
      std::make_shared<Both>(),     std::make_shared<Both>(),      std::make_shared<Padded>(),
      std::make_shared<Padded>(),   std::make_shared<OnlySized>(), std::make_shared<Both>(),
      std::make_shared<OnlySized>()};
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& object : objects) {
      auto* named = dynamic_cast<Named*>(object.get());
      if (named) {
        const std::shared_ptr<Named> found = QueryInterface<Named>(object);
        EXPECT_EQ(found.get(), named);
        EXPECT_EQ(found->Name(), named->Name());
      } else {
        EXPECT_EQ(ErrorNumber([&] { QueryInterface<Named>(object); }), 13);
      }
      EXPECT_EQ(QueryInterface<Sized>(objects[0])->Size(), 2);
    }
  }
  EXPECT_EQ(ErrorNumber([] { QueryInterface<Named>(nullptr); }), 91);
}

// The interface keeps its object alive.
TEST(QueryInterface, TheInterfaceSharesTheObject) {
  std::shared_ptr<Object> object = std::make_shared<Both>();
  const std::shared_ptr<Named> named = QueryInterface<Named>(object);
  object.reset();
  EXPECT_EQ(named.use_count(), 1);
  EXPECT_EQ(named->Name(), 1);
}

}  // namespace
}  // namespace vx
