// surface library
