#include "app/MyMoviesFilterModel.h"

#include "app/ArtworkType.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/UserDefaults.h"

using CoreData::Predicate;
using Foundation::UserDefaults;

std::shared_ptr<MyMoviesFilterModel> MyMoviesFilterModel::sharedInstance()
{
    static const std::shared_ptr<MyMoviesFilterModel> s_shared = std::make_shared<MyMoviesFilterModel>();
    return s_shared;
}

MyMoviesFilterModel::MyMoviesFilterModel()
{
    auto stored =
        static_cast<int32_t>(UserDefaults::standardUserDefaults()->integerForKey(kMyMoviesSelectedFilterKey));
    if (stored == 0)
        updateSelectedFilter(0);
    else
        m_currentFilter = stored;
}

void MyMoviesFilterModel::updateSelectedFilter(int32_t filter)
{
    Foundation::checkMainThread();
    m_currentFilter = filter;
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setInteger(filter, kMyMoviesSelectedFilterKey);
    defaults->synchronize();
}

std::optional<Predicate> MyMoviesFilterModel::fetchPredicate() const
{
    if (m_currentFilter == 1)
        return std::nullopt;
    return Predicate::andPredicateWithSubpredicates(
        {Predicate::predicateWithFormat("active == YES AND inFavorite == TRUE"),
         Predicate::predicateWithFormat("type == %d", int32_t(ArtworkTypeTVShow))});
}

std::vector<CoreData::SortDescriptor> MyMoviesFilterModel::fetchSortDescriptors() const
{
    return {CoreData::SortDescriptor("favoriteDate", false)};
}
