// input library
