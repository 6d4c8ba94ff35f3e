#pragma once

#include "ReportsFixture.h"

#include <tuple>

namespace reports_test {

// Entry rows. Orders 500 (10/11) and 501 (11/11) of company 1 on table 100
// (family 10), 502 (10/11) of company 2 on table 101 (family 20).
// 10001 weighed by JSILVA 100 and 102,5 kg on location 1 and 104,2 kg on
// 11/11; 10002 weighed by DEMO 98 kg on table 100 and 90 kg on table 101,
// both on location 2. 10001 costs 2,50 and 10002 7,00 in the period.
inline void entradaRows(PlantFixture& plant)
{
    plant.order(500, 1, 100, nov(10));
    plant.order(501, 1, 100, nov(11));
    plant.order(502, 2, 101, nov(10));
    plant.weighing({.id = 1, .order = 500, .peso = 100});
    plant.weighing({.id = 2, .order = 500, .peso = 102.5});
    plant.weighing({.id = 3, .order = 501, .when = at(11, 6), .peso = 104.2, .gancheira = 1.4, .carretilha = 0.6,
                    .balancim = 0, .gancheiraProduto = 1.1, .carretilhaProduto = 0.5});
    plant.weighing({.id = 4, .order = 500, .product = 2, .location = 2, .peso = 98, .user = "DEMO"});
    plant.weighing({.id = 5, .order = 502, .product = 2, .location = 2, .peso = 90, .user = "DEMO"});
    plant.cost(1, 1, 1, nov(10), 2.5);
    plant.cost(2, 2, 1, nov(11), 7.0);
}

// Rows on three days, two locations and three families for every list,
// with weights that make averages of several decimals.
inline void richRows(PlantFixture& plant)
{
    entradaRows(plant);
    plant.order(503, 1, 100, nov(12));
    plant.weighing({.id = 6, .order = 503, .peso = 97.35});
    plant.weighing({.id = 7, .order = 503, .peso = 101.1});
    plant.weighing({.id = 8, .order = 503, .product = 2, .peso = 88.8});

    plant.lot({.id = 1, .when = at(10, 8), .peso = 20.3, .pieces = 10});
    plant.lot({.id = 2, .when = at(10, 8), .peso = 22.45, .pieces = 11});
    plant.lot({.id = 3, .product = 4, .location = 2, .when = at(11, 9), .peso = 21, .pieces = 9});
    plant.lot({.id = 4, .product = 5, .store = 201, .table = 101, .line = 2, .when = at(10, 8), .peso = 30.7,
               .pieces = 4});
    plant.productWeighing({.id = 1, .when = at(11, 9), .peso = 12.1, .pieces = 2});
    plant.productWeighing({.id = 2, .when = at(11, 15), .peso = 13.25, .pieces = 3});
    plant.cost(3, 3, 1, nov(10), 50.5);
    plant.cost(4, 5, 2, nov(11), 41.25);

    const PlantFixture::Lot reprocessed{.param = 3, .table = std::nullopt, .previous = 900, .when = at(11, 9),
                                        .production = 0, .reprocessing = 1};
    for (const auto& [id, product, location, day, peso] :
         {std::tuple{10, 3, 1, 11, 20.1}, std::tuple{11, 3, 1, 11, 19.9}, std::tuple{12, 4, 2, 11, 18.4},
          std::tuple{13, 4, 1, 12, 17.0}}) {
        PlantFixture::Lot l = reprocessed;
        l.id = id;
        l.product = product;
        l.location = location;
        l.when = at(day, 9);
        l.peso = peso;
        l.pieces = id;
        plant.lot(l);
    }
    for (const auto& [id, product, location, day, peso] :
         {std::tuple{20, 3, 1, 10, 25.5}, std::tuple{21, 3, 1, 10, 24.25}, std::tuple{22, 4, 2, 11, 30.0},
          std::tuple{23, 4, 1, 12, 10.75}}) {
        plant.lot({.id = id, .product = product, .param = 4, .location = location, .when = at(day, 10), .peso = peso,
                   .pieces = id - 15, .reprinted = 1});
    }
}

} // namespace reports_test
