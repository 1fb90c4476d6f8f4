// Saved states in the browser's IndexedDB (database "marvex", store "states"), one per key.
'use strict';

function database() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open('marvex', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('states');
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

async function storeState(key, bytes) {
  const db = await database();
  await new Promise((resolve, reject) => {
    const transaction = db.transaction('states', 'readwrite');
    transaction.objectStore('states').put(bytes, key);
    transaction.oncomplete = resolve;
    transaction.onerror = () => reject(transaction.error);
  });
  db.close();
}

async function fetchState(key) {
  const db = await database();
  const bytes = await new Promise((resolve, reject) => {
    const request = db.transaction('states').objectStore('states').get(key);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  db.close();
  return bytes;
}

