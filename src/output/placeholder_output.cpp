// output library
