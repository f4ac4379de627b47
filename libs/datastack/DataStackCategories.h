// Every category the data stack adds to entity classes, in one base: an entity class that also
// derives from DataStackCategories<itself> answers them as its own static members, as the
// platform's categories make them members of every entity class:
//     class Artwork : public CoreData::ManagedObject, public DataStackCategories<Artwork> { ... };
//     auto show = Artwork::fetchOneObjectWithPredicate(predicate);
#pragma once

#include "libs/datastack/DataStackAggregation.h"
#include "libs/datastack/DataStackFinders.h"
#include "libs/datastack/DataStackObject.h"
#include "libs/datastack/DataStackRequests.h"
#include "libs/datastack/DataStack_DataImport.h"
#include "libs/datastack/JCFetchRequest.h"
#include "libs/datastack/JCFetchedResultsController.h"

template <class T>
class DataStackCategories : public DataStackObject<T>,
                            public DataStackRequests<T>,
                            public DataStackFinders<T>,
                            public JCFetchRequest<T>,
                            public JCFetchedResultsController<T>,
                            public DataStack_DataImport<T>,
                            public DataStackAggregation<T> {
};
