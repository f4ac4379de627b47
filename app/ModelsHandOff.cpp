#include "app/ModelsHandOff.h"

#include "app/MovieFilterModel.h"
#include "app/NewsModel.h"
#include "app/TVShowFilterModel.h"
#include "platform/foundation/ThreadChecker.h"

void ModelsHandOff::updateMovieYearFilterDataSet(const std::optional<Foundation::Array>& years)
{
    Foundation::checkMainThread();
    MovieFilterModel::sharedInstance()->updateYearFilterDataSet(years);
}

void ModelsHandOff::updateMovieGenreFilterDataSet(const Foundation::Array& genres)
{
    Foundation::checkMainThread();
    MovieFilterModel::sharedInstance()->updateGenreFilterDataSet(genres);
}

void ModelsHandOff::updateTVShowGenreFilterDataSet(const Foundation::Array& genres)
{
    Foundation::checkMainThread();
    TVShowFilterModel::sharedInstance()->updateGenreFilterDataSet(genres);
}

void ModelsHandOff::updateNews(const std::optional<Foundation::Array>& movieNews,
                               const std::optional<Foundation::Array>& tvNews,
                               const std::optional<Foundation::Array>& musicNews)
{
    Foundation::checkMainThread();
    NewsModel::sharedModel()->updateNews(movieNews, tvNews, musicNews);
}
